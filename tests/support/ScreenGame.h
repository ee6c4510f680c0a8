// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GameScreen.h"
#include "XWindow.h"

#include <QElapsedTimer>
#include <QSize>
#include <QString>
#include <QStringList>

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

// A game played in the real program's window with the pointer and the keyboard, each move
// checked on the screen.
class ScreenGame
{
public:
    explicit ScreenGame(XWindow &window) : FWindow(window) { }

    // Starts a game with the pointer over column 0, and reads who moves first there.
    QString Start();
    // The next move, into a column, made by xdotool steps; unless it ends the game, waits until
    // the token has landed.
    QString Play(int column, const QStringList &steps, bool last = false);
    QString Play(int column)
    {
        return Play(column, {QStringLiteral("click"), QStringLiteral("1")});
    }

    // Who moves first (1 for X, 2 for O), and what the board should show.
    int First = 0;
    Board Shown {};

private:
    XWindow &FWindow;
    int FMoves = 0;
    QElapsedTimer FSinceLanding;
};
