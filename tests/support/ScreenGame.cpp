// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreenGame.h"

#include "Referee.h"

#include "ui/Version.h"
#include "vcl/Forms.h"

#include <QElapsedTimer>
#include <QTest>

QString GameCaption()
{
    return QString::fromUtf8(OmselCaption);
}

// The title is worked out from the program's path by the application class's own function, so the
// two follow the same rule.
QString BoxCaption()
{
    return vcl::TApplication::TitleFromProgramName(qEnvironmentVariable("OMSEL_PROGRAM"));
}

QString DismissBox(XWindow &box)
{
    // The braced list runs Focus and then Key, left to right, before the loop looks at either
    // result. The focus comes first because the key goes to the window that has it.
    for (const QString &why : {box.Focus(), box.Key(QStringLiteral("Return"))}) {
        if (!why.isEmpty()) {
            return why;
        }
    }
    const bool gone
            = QTest::qWaitFor([] { return XWindow::Named(BoxCaption()).isEmpty(); }, ScreenTimeout);
    return gone ? QString() : QStringLiteral("the end-of-game box is still there");
}

QString BoxStaysOpen(int duration)
{
    QElapsedTimer clock;
    clock.start();
    // Looks every 50 ms and expects exactly one window with the box's caption each time.
    while (clock.elapsed() < duration) {
        if (XWindow::Named(BoxCaption()).size() != 1) {
            return QStringLiteral("the end-of-game box went after %1 ms").arg(clock.elapsed());
        }
        QTest::qWait(50);
    }
    return {};
}

QString BecomesActive(xcb_window_t window, int timeout)
{
    return QTest::qWaitFor([window] { return XWindow::ActiveWindow() == window; }, timeout)
            ? QString()
            : QStringLiteral("the window %1 did not become the active one").arg(window);
}

// The function keeps a reference to the process, which must outlive it.
std::function<QString()> WhenEnded(const QProcess &program)
{
    return [&program] {
        return program.state() == QProcess::NotRunning ? QStringLiteral("the program has ended")
                                                       : QString();
    };
}

// Resets the record of the game, presses the new-game button, then waits with the pointer over
// column 0 until the board is clear and a token shows there.
QString ScreenGame::Start()
{
    Shown = {};
    FMoves = 0;
    // With no landing to count from, the first move does not wait for the gap between moves.
    FSinceLanding.invalidate();
    if (QString why = FWindow.ClickAt(NewGameButton.center()); !why.isEmpty()) {
        return why;
    }
    if (QString why = FWindow.MoveTo(OverColumn(0)); !why.isEmpty()) {
        return why;
    }
    // A new game clears the last one's tokens and marks alike.
    const auto shown = [this](const QImage &screen) {
        if (QString why = MarksMismatch(screen, NoMarks()); !why.isEmpty()) {
            return why;
        }
        const Grid grid = ReadGrid(screen);
        // Who starts is not known yet, so a token of either player will do.
        for (const Token token : {Token::X, Token::O}) {
            if (Mismatch(grid, Shown, Showing(0, token)).isEmpty()) {
                return QString();
            }
        }
        return QStringLiteral("no token shows above column 0\n%1").arg(Describe(grid));
    };
    QImage image;
    if (QString why = FWindow.WaitUntil(shown, &image); !why.isEmpty()) {
        return why;
    }
    // The image is the shot that met the goal, so a token is sure to be in the cell above column
    // 0: X makes player 1 the first, otherwise it is player 2.
    First = ReadGrid(image)[0][0] == Token::X ? 1 : 2;
    return {};
}

// The last move ends the game, and the message box may come over the board's right part at once:
// the column played alone is read then, the whole board once the box is gone.
MoveChecks ChecksOfMove(const Board &before, const Board &after, int column, int landing,
                        Token next, bool wins)
{
    const Token token = after[column][landing];
    // For a winning move, both sides of the comparison hold the played column alone and are empty
    // elsewhere, so whatever the box covers cannot cause a mismatch.
    if (wins) {
        // The checks run after this function has returned, so they hold copies of the boards
        // rather than references.
        return {[after, column](const QImage &shot) {
                    Grid part {};
                    part[column] = ReadGrid(shot)[column];
                    Board board {};
                    board[column] = after[column];
                    return Mismatch(part, board, EmptyDropRow());
                },
                [before, column, landing, token](const QImage &shot) {
                    Grid part {};
                    part[column] = ReadGrid(shot)[column];
                    return FallMismatch(part, before, column, landing, token, Token::None);
                }};
    }
    return {[after, column, next](const QImage &shot) {
                const QString why = Mismatch(ReadGrid(shot), after, Blinking(column, next));
                return why.isEmpty() ? MarksMismatch(shot, NoMarks()) : why;
            },
            [before, column, landing, token, next](const QImage &shot) {
                // The other columns must still show the board from before the move; the played
                // column is left to FallMismatch, which knows about the falling token.
                const Grid grid = ReadGrid(shot);
                const QString outside = Mismatch(grid, before, EmptyDropRow(), column);
                return outside.isEmpty() ? FallMismatch(grid, before, column, landing, token, next)
                                         : outside;
            }};
}

// Waits for the mover's token above the column, leaves the gap since the last landing, makes the
// steps, then follows the fall as then asks.
QString ScreenGame::Play(int column, const QStringList &steps, Then then, const Step &justBefore)
{
    // Even counts belong to the first player, and 3 minus a player is the other one. With First at
    // 2, the first move has FMoves at 0 and is player 2's; the second has it at 1 and is player
    // 1's.
    const int player = FMoves++ % 2 == 0 ? First : 3 - First;
    const Token token = TokenOf(player);
    const Token next = TokenOf(3 - player);
    const QString step = QStringLiteral("move %1 (%2 in column %3)")
                                 .arg(FMoves)
                                 .arg(QLatin1Char(Letter(token)))
                                 .arg(column);
    const int landing = LandingRow(PictureOf(Shown), column);
    if (landing < 0) {
        return Reason(step, QStringLiteral("the column is full"));
    }

    if (QString why = FWindow.MoveTo(OverColumn(column)); !why.isEmpty()) {
        return why;
    }
    // The goal is the token above this very column; until then the looser check lets it hover
    // elsewhere, while the board below must not change.
    const auto ready = [this, column, token](const QImage &screen) {
        return Mismatch(ReadGrid(screen), Shown, Showing(column, token));
    };
    const auto waiting = [this, token](const QImage &screen) {
        return Mismatch(ReadGrid(screen), Shown, Hovering({token}));
    };
    if (QString why = FWindow.WaitUntil(ready, nullptr, waiting); !why.isEmpty()) {
        return Reason(QStringLiteral("before ") + step, why);
    }
    // The program ignores a move less than 100 ms after the previous one ended, which was before
    // the token was seen landing: this leaves a wide margin.
    while (FSinceLanding.isValid() && FSinceLanding.elapsed() < 300) {
        QTest::qWait(10);
    }
    // Runs after the wait for the gap, so that nothing but the steps comes between it and the
    // move.
    if (QString why = justBefore ? justBefore() : QString(); !why.isEmpty()) {
        return Reason(QStringLiteral("just before ") + step, why);
    }
    if (QString why = FWindow.Steps(steps); !why.isEmpty()) {
        return why;
    }
    // The old board is kept for the checks of the fall. Shown takes the token at once, so it
    // counts the move even when the caller asks not to follow it.
    const Board before = Shown;
    Shown[column][landing] = token;
    if (then == Then::Returns) {
        return {};
    }
    const MoveChecks checks
            = ChecksOfMove(before, Shown, column, landing, next, then == Then::Wins);
    QImage image;
    // WaitUntil applies Falling to each shot before it tries Landed on it, so Falling has to
    // accept the landed token and the next player's token too.
    const QString why = FWindow.WaitUntil(checks.Landed, &image, checks.Falling);
    // Counted from when the landing was seen, which is later than the landing itself: the wait
    // before the next move can only be longer for it.
    FSinceLanding.start();
    // Saved whether the move went well or not, so a failure leaves its last shot as well.
    FWindow.Save(image,
                 QStringLiteral("move-%1-%2-in-column-%3")
                         .arg(FMoves)
                         .arg(QLatin1Char(Letter(token)))
                         .arg(column));
    return Reason(step, why);
}

// The check reads Shown when it is run, not when it is made, so it takes in later moves, and the
// game must outlive it.
XWindow::Check ScreenGame::FinalBoard() const
{
    return [this](const QImage &screen) {
        const QString why = Mismatch(ReadGrid(screen), Shown, EmptyDropRow());
        return why.isEmpty() ? MarksMismatch(screen, MarksOfTheLines(Shown)) : why;
    };
}
