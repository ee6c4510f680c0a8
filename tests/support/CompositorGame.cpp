// SPDX-License-Identifier: GPL-3.0-or-later
#include "CompositorGame.h"

#include "DesktopScreen.h"
#include "Referee.h"
#include "ScreenGame.h"

#include <QGuiApplication>
#include <QTest>

#include <linux/input-event-codes.h>

namespace {

constexpr int PollPause = 15; // milliseconds between two reads of the window
constexpr int MoveTimeout = 2'000; // milliseconds for XWayland to see the pointer move
constexpr int MoveAttempts = 15;
constexpr int ClickAttempts = 5;
constexpr int ClickTimeout = 5'000; // milliseconds for XWayland to take a click in

// Where XWayland has the pointer, as the compositor tells it, over one of its windows; (-1, -1)
// while the compositor has the pointer elsewhere, where XWayland has only its last place.
QPoint XPointer()
{
    const XWindow::PointerPlace pointer = XWindow::Pointer();
    return pointer.Over == XCB_WINDOW_NONE ? QPoint(-1, -1) : pointer.At;
}

} // namespace

QString FindOkButtonInside(const XWindow &box, QPoint *ok)
{
    // The message's second line, under the winner's name.
    const QString line = WinnerMessage(QString()).trimmed();
    QImage image;
    QString why;
    const auto drawn = [&] {
        image = box.Contents();
        if (image.isNull()) {
            why = QStringLiteral("the X server shows nothing of the box");
        } else if (BestMatch(image, DrawnText(line, QGuiApplication::font(), CommonColour(image)))
                   > SameText) {
            why = QStringLiteral("the box does not show \"%1\"").arg(line);
        } else if (LowestInk(image).width() > image.width() / 2) {
            why = QStringLiteral("the box is not drawn in full");
        } else {
            why.clear();
        }
        return why.isEmpty();
    };
    if (!QTest::qWaitFor(drawn, ScreenTimeout)) {
        return why;
    }
    *ok = LowestInk(image).center();
    return {};
}

QString CompositorGame::WaitUntil(const XWindow::Check &goal, const XWindow::Check &invariant,
                                  QImage *last) const
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const QImage image = FWindow.Contents();
        if (last) {
            *last = image;
        }
        if (image.isNull()) {
            return QStringLiteral("the X server shows nothing of the window");
        }
        if (invariant) {
            if (const QString broken = invariant(image); !broken.isEmpty()) {
                FWindow.Save(image, QStringLiteral("unexpected"));
                return QStringLiteral("after %1 ms: %2").arg(clock.elapsed()).arg(broken);
            }
        }
        const QString reason = goal(image);
        if (reason.isEmpty()) {
            return {};
        }
        if (const QString gone = FWindow.Gone ? FWindow.Gone() : QString(); !gone.isEmpty()) {
            return QStringLiteral("%1; last seen: %2").arg(gone, reason);
        }
        if (clock.elapsed() > ScreenTimeout) {
            return QStringLiteral("not so after %1 ms: %2").arg(ScreenTimeout).arg(reason);
        }
        QTest::qWait(PollPause);
    }
}

QString CompositorGame::PointAt(QPoint at)
{
    return PointIn(FWindow, at);
}

// XWayland takes a click in only as it handles its queue of input, while a pointer that leaves
// its windows for a Wayland one leaves them at once: nothing follows a click until XWayland has
// taken it in. One that reached XWayland's root window alone came while XWayland had the pointer
// away from its windows, whatever it had shown of the pointer before; mutter now and then gives
// XWayland none at all, just after a window has come under the pointer. No program saw such a
// click, and the user, seeing nothing come of it, clicks again.
QString CompositorGame::ClickIn(XWindow &window, QPoint at)
{
    if (QString why = FClicks.Listen(); !why.isEmpty()) {
        return why;
    }
    QString lost;
    for (int attempt = 0; attempt < ClickAttempts; ++attempt) {
        if (QString why = PointIn(window, at); !why.isEmpty()) {
            return why;
        }
        FClicks.Forget();
        if (QString why = FInput.Click(); !why.isEmpty()) {
            return why;
        }
        switch (FClicks.Await(ClickTimeout)) {
        case RootClicks::Fate::ReachedAWindow:
            return {};
        case RootClicks::Fate::ReachedTheRoot:
            lost = QStringLiteral("reached XWayland's root window alone");
            break;
        case RootClicks::Fate::NotTakenIn:
            lost = QStringLiteral("did not reach XWayland in %1 ms").arg(ClickTimeout);
            break;
        }
        qInfo("The click at %d, %d of the window %u %s: clicking again", at.x(), at.y(),
              window.Id(), qPrintable(lost));
    }
    return QStringLiteral("the click at %1, %2 of the window %3 %4, %5 times")
            .arg(at.x())
            .arg(at.y())
            .arg(window.Id())
            .arg(lost)
            .arg(ClickAttempts);
}

// The pointer comes to the point from a pixel aside, every time: a compositor whose pointer is
// there already sends no move, as when a window has come under the still pointer. Under kwin,
// XWayland now and then sees no move at all, for seconds, and XWayland keeps the pointer where
// it last saw it: the pointer is moved again, as a user moves the mouse again when nothing
// follows it. The window is found again each time: kwin places a new box a while after the X
// server shows it.
QString CompositorGame::PointIn(XWindow &window, QPoint at)
{
    QPoint global;
    for (int attempt = 0; attempt < MoveAttempts; ++attempt) {
        if (QString why = window.Locate(); !why.isEmpty()) {
            return why;
        }
        global = window.Geometry().topLeft() + at;
        for (const QPoint point : {global + QPoint(1, 0), global}) {
            if (QString why = FInput.MoveTo(point); !why.isEmpty()) {
                return why;
            }
        }
        if (QTest::qWaitFor([global] { return XPointer() == global; }, MoveTimeout)) {
            return {};
        }
        const XWindow::PointerPlace seen = XWindow::Pointer();
        qInfo("XWayland did not see the pointer come to %d, %d over one of its windows, but at "
              "%d, %d over %s: moving it again",
              global.x(), global.y(), seen.At.x(), seen.At.y(),
              seen.Over == XCB_WINDOW_NONE ? "none" : "one");
    }
    return QStringLiteral("XWayland did not see the pointer come to %1, %2 in %3 attempts")
            .arg(global.x())
            .arg(global.y())
            .arg(MoveAttempts);
}

QString CompositorGame::Start()
{
    Shown = {};
    FMoves = 0;
    FSinceLanding.invalidate();
    if (QString why = ClickIn(FWindow, NewGameButton.center()); !why.isEmpty()) {
        return why;
    }
    if (QString why = PointAt(OverColumn(0)); !why.isEmpty()) {
        return why;
    }
    // Where a token showed in the drop row meanwhile: the program saw the click, not the move.
    QList<int> seenAbove;
    const auto shown = [this, &seenAbove](const QImage &image) {
        if (QString why = MarksMismatch(image, NoMarks()); !why.isEmpty()) {
            return why;
        }
        const Grid grid = ReadGrid(image);
        for (int column = 0; column < Columns; ++column) {
            if (grid[column][0] != Token::None && !seenAbove.contains(column)) {
                seenAbove.append(column);
            }
        }
        for (const Token token : {Token::X, Token::O}) {
            if (Mismatch(grid, Shown, Showing(0, token)).isEmpty()) {
                return QString();
            }
        }
        return QStringLiteral("no token shows above column 0 on an empty board\n%1")
                .arg(Describe(grid));
    };
    QImage image;
    if (QString why = WaitUntil(shown, {}, &image); !why.isEmpty()) {
        const QPoint pointer = XWindow::Pointer().At;
        QStringList columns;
        for (const int column : seenAbove) {
            columns.append(QString::number(column));
        }
        return Reason(QStringLiteral("new game"),
                      QStringLiteral("%1\na token showed above %2; XWayland has the pointer at "
                                     "%3, %4")
                              .arg(why,
                                   columns.isEmpty() ? QStringLiteral("no column")
                                                     : QStringLiteral("column ")
                                                   + columns.join(QLatin1String(", ")))
                              .arg(pointer.x())
                              .arg(pointer.y()));
    }
    First = ReadGrid(image)[0][0] == Token::X ? 1 : 2;
    return {};
}

// The pointer chooses a column by lying over it; the keyboard by its digit, the pointer away
// from the board.
QString CompositorGame::Choose(int column, By by)
{
    if (by == By::Pointer) {
        return PointAt(OverColumn(column));
    }
    const QString why = PointAt(EmptyPanel);
    return why.isEmpty() ? FInput.Key(KEY_1 + column) : why;
}

QString CompositorGame::Play(int column, By by, Then then)
{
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
    if (QString why = Choose(column, by); !why.isEmpty()) {
        return Reason(step, why);
    }
    const auto ready = [this, column, token](const QImage &image) {
        return Mismatch(ReadGrid(image), Shown, Showing(column, token));
    };
    const auto waiting = [this, token](const QImage &image) {
        return Mismatch(ReadGrid(image), Shown, Hovering({token}));
    };
    if (QString why = WaitUntil(ready, waiting); !why.isEmpty()) {
        return Reason(QStringLiteral("before ") + step, why);
    }
    // The program ignores a move less than 100 ms after the previous one ended, which was before
    // the token was seen landing: this leaves a wide margin.
    while (FSinceLanding.isValid() && FSinceLanding.elapsed() < 300) {
        QTest::qWait(10);
    }
    if (QString why
        = by == By::Pointer ? ClickIn(FWindow, OverColumn(column)) : FInput.Key(KEY_ENTER);
        !why.isEmpty()) {
        return Reason(step, why);
    }
    const Board before = Shown;
    Shown[column][landing] = token;
    if (then == Then::Returns) {
        return {};
    }
    const MoveChecks checks
            = ChecksOfMove(before, Shown, column, landing, next, then == Then::Wins);
    QImage image;
    const QString why = WaitUntil(checks.Landed, checks.Falling, &image);
    FSinceLanding.start();
    FWindow.Save(image,
                 QStringLiteral("move-%1-%2-in-column-%3")
                         .arg(FMoves)
                         .arg(QLatin1Char(Letter(token)))
                         .arg(column));
    return Reason(step, why);
}

XWindow::Check CompositorGame::FinalBoard() const
{
    return [this](const QImage &image) {
        const QString why = Mismatch(ReadGrid(image), Shown, EmptyDropRow());
        return why.isEmpty() ? MarksMismatch(image, MarksOfTheLines(Shown)) : why;
    };
}
