// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CompositorInput.h"
#include "GameScreen.h"
#include "RootClicks.h"
#include "ScreenGame.h"
#include "XWindow.h"

#include <QElapsedTimer>
#include <QImage>
#include <QString>

// A point of the window's panel that holds no control, in window coordinates.
inline constexpr QPoint EmptyPanel(GameClientSize.width() - 100, GameClientSize.height() - 100);

// Where the end-of-game box shows its OK button, in its client area, read from what the box
// holds once it is drawn in full: XWayland's screen shows no window. Its caption is the lowest
// ink in the box, below the message.
QString FindOkButtonInside(const XWindow &box, QPoint *ok);

// A game played in the real program's window, on XWayland, with input given through the Wayland
// compositor as a user gives it, each move checked in what the window itself holds: in a Wayland
// session, the X server's screen shows no window of another program over it, nor whether one
// lies there.
class CompositorGame
{
public:
    // How a move is made: by a click over the column; or, once the board has the keyboard, by
    // the column's digit and Return, the pointer away from the board.
    enum class By { Pointer, Keyboard };
    // How a move is followed: until the token has landed and the turn passed; until it has
    // landed in the column played, when it wins (the box may come over the rest of the board at
    // once); or not at all, to act while it falls.
    enum class Then { Lands, Wins, Returns };

    CompositorGame(XWindow &window, CompositorInput &input) : FWindow(window), FInput(input) { }

    // Starts a game with the pointer over column 0, and reads who moves first there.
    QString Start();
    // The next move, into a column that is not full: the player to move shows above the column
    // first; as the token falls to the lowest free cell, nothing else changes.
    QString Play(int column, By by = By::Pointer, Then then = Then::Lands);
    // Waits until the window itself shows what the check wants; fails at once when it shows
    // what the invariant forbids.
    QString WaitUntil(const XWindow::Check &goal, const XWindow::Check &invariant = {},
                      QImage *last = nullptr) const;
    // The board once the game is over and its box gone: every token played, the cells of the
    // winning lines marked, and the drop row empty.
    XWindow::Check FinalBoard() const;

    // Who moves first (1 for X, 2 for O), and what the board should show.
    int First = 0;
    Board Shown {};

    // Moves the pointer to a point of the game's window, and waits until XWayland has seen it
    // there.
    QString PointAt(QPoint at);
    // The same for a point of a window (the box, say), then a click there that XWayland takes in
    // for one of its windows.
    QString ClickIn(XWindow &window, QPoint at);

private:
    QString PointIn(XWindow &window, QPoint at);
    QString Choose(int column, By by);

    XWindow &FWindow;
    CompositorInput &FInput;
    RootClicks FClicks;
    int FMoves = 0;
    QElapsedTimer FSinceLanding;
};
