// SPDX-License-Identifier: GPL-3.0-or-later
// Throughput of the board and its rules alone, with the animation's pauses taken out, timed by
// Qt Test's benchmark loop: an end-of-game test, and a random game played to its end through
// TJoueur::Jouer or through TPlateau::JouerCoup. Run with -csv, Qt Test prints each figure as the
// milliseconds one takes, which bench/measure.sh turns into a rate per second.
#include "engine/MoteurDravik.h"
#include "vcl/SysUtils.h"

#include <QApplication>
#include <QTest>

#include <memory>
#include <random>
#include <vector>

namespace {

class NoPause : public vcl::TRuntime
{
public:
    void Sleep(int) override { }

private:
    vcl::TRuntimeOverride FOverride {*this};
};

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

// The move that decides a game is tried first on a shadow board, so that the game's own board
// stops before it and shows no end-of-game message.
void PlayThroughJouerCoup(TPlateau &board, TPlateau &shadow, std::mt19937 &random)
{
    board.NouvellePartie(QStringLiteral("Un"), QStringLiteral("Deux"), 1);
    shadow.NouvellePartie(QStringLiteral("Un"), QStringLiteral("Deux"), 1);
    for (;;) {
        const int column = RandomFreeColumn(board, random);
        shadow.Joueur(board.JoueurCourant()).Jouer(column);
        if (shadow.TesterFin() != 0) {
            return;
        }
        board.SetColonne(column);
        board.JouerCoup();
    }
}

} // namespace

// Each function's figure is named after it in the benchmark's results.
class EngineSpeed : public QObject
{
    Q_OBJECT

private slots:
    // One end-of-game test, in turn on 64 boards played part of the way at random.
    void TesterFin();
    void gamesJouer();
    void gamesJouerCoup();

private:
    vcl::TPanel FPanel;
    vcl::TStringGrid FGrid {&FPanel};
    NoPause FNoPause;
    std::mt19937 FRandom {2024};
};

void EngineSpeed::TesterFin()
{
    std::vector<std::unique_ptr<TPlateau>> boards;
    for (int position = 0; position < 64; ++position) {
        boards.push_back(std::make_unique<TPlateau>(FPanel, FGrid));
        PlayOut(*boards.back(), FRandom, std::uniform_int_distribution(1, 42)(FRandom));
    }
    std::size_t next = 0;
    volatile int sink = 0;
    QBENCHMARK
    {
        sink = sink + boards[next++ % boards.size()]->TesterFin();
    }
}

void EngineSpeed::gamesJouer()
{
    TPlateau board(FPanel, FGrid);
    QBENCHMARK
    {
        PlayOut(board, FRandom);
    }
}

void EngineSpeed::gamesJouerCoup()
{
    TPlateau board(FPanel, FGrid);
    TPlateau shadow(FPanel, FGrid);
    QBENCHMARK
    {
        PlayThroughJouerCoup(board, shadow, FRandom);
    }
}

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    EngineSpeed speed;
    return QTest::qExec(&speed, argc, argv);
}

#include "EngineSpeed.moc"
