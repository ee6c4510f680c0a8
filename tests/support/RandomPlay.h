// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeRuntime.h"
#include "MessageBoxWatcher.h"

#include "ui/Main.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <random>

// What any user would call broken, whatever came before: a token above a gap, tokens
// unaccounted for, a player to move who does not exist, a grid that does not show the board, a
// stray hover token. Empty when the window is sound; started tells whether a game was ever
// started in it.
QString SoundnessProblem(const TFMain &form, bool started);

// The least gap the window leaves between the end of a move and the start of the next.
inline constexpr std::chrono::milliseconds MoveGap {100};

// Finds moves played too soon after the previous one, from the pauses of each token's fall:
// a move starts at its first pause and ends with its last, on the run-time's clock. Only a
// press of a button or a key starts a new move, so these are counted as they reach the grid.
class FallWatch : public QObject
{
public:
    FallWatch(QWidget *grid, std::function<std::chrono::milliseconds()> clock);

    // Called once each pause of the given length has passed.
    void Paused(int length);

    int Presses() const { return FPresses; }
    int Moves() const { return FMoves; }
    const QString &Problem() const { return FProblem; }

protected:
    bool eventFilter(QObject *, QEvent *event) override;

private:
    std::function<std::chrono::milliseconds()> FClock;
    int FPresses = 0;
    int FMovePress = -1;
    int FMoves = 0;
    std::optional<std::chrono::milliseconds> FLastEnd;
    QString FProblem;
};

// Random inputs of every kind, drawn from a seed, each followed by a check that the game is
// sound and keeps its rules. The rules are followed here apart from the program's own state:
// who moves, the players' names, the selected column and when the last move ended.
class RandomPlay
{
public:
    RandomPlay(TFMain &form, FakeRuntime &runtime, MessageBoxWatcher &watcher, quint32 seed);

    // Plays one input and tells what went wrong, if anything.
    QString Step();

    QString History() const { return QStringList(FHistory.begin(), FHistory.end()).join(u'\n'); }
    int Moves() const { return FFalls.Moves(); }
    int Games() const { return FGames; }
    qsizetype Announced() const { return FWatcher.Messages.size(); }

private:
    enum Kind {
        PointInGrid,
        PointOffGrid,
        PointBeyond,
        Press,
        DoublePress,
        GridKey,
        NewGame,
        Type,
        Paste,
        Erase,
        Navigate,
        Tick,
        Wait
    };

    QString Input();
    QString PointInsideGrid();

    // Over the rest of the window: the right-hand panel, or the board panel's edge around the
    // grid, left of it included.
    QString PointOutsideGrid();

    // A pointer captured by the grid reports positions beyond it.
    QString PointBeyondWindow();
    QString PressGrid(bool twice);

    // The keys that choose a column or drop the token, and a few that do neither; a held key
    // repeats its press.
    QString KeyOnGrid();

    // Delivers what asks to drop the token, once or several times at one instant: only the
    // first may play, and only while a game runs and the gap since the last move has passed.
    // A press on the grid's edge is not on the board and plays nothing.
    QString Dropped(const std::function<void()> &deliver, bool onBoard = true);

    // After a press that plays: the mover's token in the column, then the game ends exactly
    // when the referee sees a line through it or a full board.
    QString Moved(const QStringList &before, int column);
    QString ClickNewGame();
    QString TypeText();

    // By the keyboard, which renames the player at the key's release, or by the context menu's
    // paste and by a program's insertion, which do not.
    QString PasteText();
    QString EraseText();
    QString MoveInText();
    void Key(vcl::TEdit *box, Qt::Key key, Qt::KeyboardModifiers modifiers = {});

    // A key's release, like a new game, renames the player unless the box is empty.
    void Renamed(vcl::TEdit *box);

    // The timer ticks while the end of the game is announced; no one is to move by then.
    void WhileAnnounced();

    QString RulesProblem() const;

    vcl::TEdit *AnyBox() { return Draw(0, 1) == 0 ? FForm.EditJoueur1 : FForm.EditJoueur2; }
    int BoxNumber(const vcl::TEdit *box) const { return box == FForm.EditJoueur1 ? 1 : 2; }

    int Draw(int low, int high) { return std::uniform_int_distribution<int>(low, high)(FRandom); }

    void Note(QString input);

    TFMain &FForm;
    FakeRuntime &FRuntime;
    MessageBoxWatcher &FWatcher;
    std::mt19937 FRandom;
    // Weights of each kind of input, in the order of Kind, while a game runs and while none does.
    std::discrete_distribution<int> FPlaying {18, 3, 3, 14, 3, 6, 0.15, 4, 2, 3, 2, 15, 20};
    std::discrete_distribution<int> FIdle {18, 3, 3, 14, 3, 6, 5, 4, 2, 3, 2, 15, 20};
    FallWatch FFalls;
    bool FStarted = false;
    int FMover = 0;
    int FColumn = 3;
    int FGames = 0;
    std::array<QString, 2> FNames;
    std::optional<std::chrono::milliseconds> FLastMoveEnd;
    std::optional<QString> FExpectedMessage;
    QString FBoxProblem;
    std::deque<QString> FHistory;
    int FInputs = 0;
};
