// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GameScreen.h"
#include "XWindow.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

// The real program as its users know it: its window's caption and size, and the end-of-game box.

// Timeouts are generous: the program may run under AddressSanitizer, several times slower.
inline constexpr int WindowTimeout = 60'000; // the window to appear
inline constexpr int ScreenTimeout = 30'000; // the screen to show what an action leads to
inline constexpr int ExitTimeout = 60'000; // the program to end once asked to

// The game window's caption, and the caption of its message boxes: the program's title.
QString GameCaption();
QString BoxCaption();
inline constexpr QSize GameClientSize(613, 292);

// Return presses the end-of-game box's OK button once the box has the keyboard focus.
QString DismissBox(XWindow &box);

// Why the end-of-game box did not stay open for this long; empty when it did.
QString BoxStaysOpen(int duration);

// Why a window is not the active one within the timeout; empty once it is.
QString BecomesActive(xcb_window_t window, int timeout = ScreenTimeout);

// For XWindow::Gone: why the window's program, run by the test, cannot go on, once it has ended.
std::function<QString()> WhenEnded(const QProcess &program);

// A game played in the real program's window with the pointer and the keyboard, each move
// checked on the screen.
// What shots of the board show of a move: the token falling into its column from the board before
// it, and the board after it once it has landed, with the next player's token blinking over the
// column, or the winning column alone.
struct MoveChecks
{
    XWindow::Check Landed;
    XWindow::Check Falling;
};
MoveChecks ChecksOfMove(const Board &before, const Board &after, int column, int landing,
                        Token next, bool wins);

class ScreenGame
{
public:
    // How a move is followed: until the token has landed and the turn passed; until it has
    // landed in the column played, when it wins (the box may come over the rest of the board
    // at once); or not at all, to act while it falls.
    enum class Then { Lands, Wins, Returns };

    explicit ScreenGame(XWindow &window) : FWindow(window) { }

    // Starts a game with the pointer over column 0, and reads who moves first there.
    QString Start();
    // A step of the test's own, taken once the program is ready for the move, just before it:
    // why it failed, empty when it succeeded.
    using Step = std::function<QString()>;

    // The next move, into a column that is not full, made by xdotool steps: the player to move
    // shows above the column first; as the token falls to the lowest free cell of that column,
    // nothing else changes. Each landing is saved as a screenshot.
    QString Play(int column, const QStringList &steps, Then then = Then::Lands,
                 const Step &justBefore = {});
    QString Play(int column, Then then = Then::Lands)
    {
        return Play(column, {QStringLiteral("click"), QStringLiteral("1")}, then);
    }

    // The board once the game is over and its box gone: every token played, the cells of the
    // winning lines marked, and the drop row empty.
    XWindow::Check FinalBoard() const;

    // Who moves first (1 for X, 2 for O), and what the board should show.
    int First = 0;
    Board Shown {};

private:
    XWindow &FWindow;
    int FMoves = 0;
    QElapsedTimer FSinceLanding;
};
