// SPDX-License-Identifier: GPL-3.0-or-later
// Throughput of the board and its rules alone, with the animation's pauses taken out: end-of-
// game tests per second, and random games played to their end per second. Prints tab-separated
// lines: figure, subject, detail, value.
#include "engine/MoteurDravik.h"
#include "vcl/SysUtils.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds MeasureFor {1};

class NoPause : public vcl::TRuntime
{
public:
    void Sleep(int) override { }

private:
    vcl::TRuntimeOverride FOverride {*this};
};

void Report(const char *detail, double value)
{
    std::printf("engine_per_s\tprogram\t%s\t%.0f\n", detail, value);
    std::fflush(stdout);
}

int RandomFreeColumn(const TPlateau &board, std::mt19937 &random)
{
    std::vector<int> free;
    for (int column = 0; column < TPlateau::Colonnes; ++column) {
        if (board.LigneLibre(column) != -1) {
            free.push_back(column);
        }
    }
    return free.at(std::uniform_int_distribution<std::size_t>(0, free.size() - 1)(random));
}

// Calls work() until MeasureFor has passed; returns how many calls a second.
template<typename Work>
double Rate(Work work)
{
    const auto start = Clock::now();
    long long count = 0;
    while (Clock::now() - start < MeasureFor) {
        count += work();
    }
    return count / std::chrono::duration<double>(Clock::now() - start).count();
}

// Plays through TJoueur::Jouer until TesterFin calls the game; returns the moves played.
int PlayOut(TPlateau &board, std::mt19937 &random, int stopAfter = TPlateau::Colonnes * 6)
{
    board.NouvellePartie(QStringLiteral("Un"), QStringLiteral("Deux"), 1);
    int player = 1;
    for (int moves = 1;; ++moves) {
        board.Joueur(player).Jouer(RandomFreeColumn(board, random));
        if (board.TesterFin() != 0 || moves == stopAfter) {
            return moves;
        }
        player = player % 2 + 1;
    }
}

double EndTestsPerSecond(vcl::TPanel &panel, vcl::TStringGrid &grid, std::mt19937 &random)
{
    std::vector<std::unique_ptr<TPlateau>> boards;
    for (int position = 0; position < 64; ++position) {
        boards.push_back(std::make_unique<TPlateau>(panel, grid));
        PlayOut(*boards.back(), random, std::uniform_int_distribution(1, 42)(random));
    }
    volatile int sink = 0;
    return Rate([&] {
        for (const auto &board : boards) {
            sink = sink + board->TesterFin();
        }
        return static_cast<long long>(boards.size());
    });
}

// The move that decides a game is tried first on a shadow board, so that the game's own board
// stops before it and shows no end-of-game message.
int PlayThroughJouerCoup(TPlateau &board, TPlateau &shadow, std::mt19937 &random)
{
    board.NouvellePartie(QStringLiteral("Un"), QStringLiteral("Deux"), 1);
    shadow.NouvellePartie(QStringLiteral("Un"), QStringLiteral("Deux"), 1);
    for (;;) {
        const int column = RandomFreeColumn(board, random);
        shadow.Joueur(board.JoueurCourant()).Jouer(column);
        if (shadow.TesterFin() != 0) {
            return 1;
        }
        board.SetColonne(column);
        board.JouerCoup();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    vcl::TPanel panel;
    vcl::TStringGrid grid(&panel);
    NoPause noPause;
    std::mt19937 random(2024);

    Report("TesterFin", EndTestsPerSecond(panel, grid, random));
    TPlateau board(panel, grid);
    Report("games-Jouer", Rate([&] {
               PlayOut(board, random);
               return 1LL;
           }));
    TPlateau shadow(panel, grid);
    Report("games-JouerCoup", Rate([&] { return PlayThroughJouerCoup(board, shadow, random); }));
    return 0;
}
