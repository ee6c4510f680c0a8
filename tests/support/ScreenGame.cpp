// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreenGame.h"

#include "ui/Version.h"
#include "vcl/Forms.h"

#include <QElapsedTimer>
#include <QTest>

QString GameCaption()
{
    return QString::fromUtf8(OmselCaption);
}

QString BoxCaption()
{
    return vcl::TApplication::TitleFromProgramName(qEnvironmentVariable("OMSEL_PROGRAM"));
}

QString DismissBox(XWindow &box)
{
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
    while (clock.elapsed() < duration) {
        if (XWindow::Named(BoxCaption()).size() != 1) {
            return QStringLiteral("the end-of-game box went after %1 ms").arg(clock.elapsed());
        }
        QTest::qWait(50);
    }
    return {};
}

QString ScreenGame::Start()
{
    Shown = {};
    FMoves = 0;
    FSinceLanding.invalidate();
    if (QString why = FWindow.ClickAt(NewGameButton.center()); !why.isEmpty()) {
        return why;
    }
    if (QString why = FWindow.MoveTo(OverColumn(0)); !why.isEmpty()) {
        return why;
    }
    const auto shown = [this](const QImage &screen) {
        const Grid grid = ReadGrid(screen);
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
    First = ReadGrid(image)[0][0] == Token::X ? 1 : 2;
    return {};
}

QString ScreenGame::Play(int column, const QStringList &steps, bool last)
{
    const int player = FMoves++ % 2 == 0 ? First : 3 - First;
    const Token token = TokenOf(player);
    const auto ready = [this, column, token](const QImage &screen) {
        return Mismatch(ReadGrid(screen), Shown, Showing(column, token));
    };
    if (QString why = FWindow.MoveTo(OverColumn(column)); !why.isEmpty()) {
        return why;
    }
    if (QString why = FWindow.WaitUntil(ready); !why.isEmpty()) {
        return Reason(QStringLiteral("before the move"), why);
    }
    // The program ignores a move less than 100 ms after the previous one ended.
    while (FSinceLanding.isValid() && FSinceLanding.elapsed() < 300) {
        QTest::qWait(10);
    }
    if (QString why = FWindow.Steps(steps); !why.isEmpty()) {
        return why;
    }
    int landing = Rows - 1;
    while (landing > 0 && Shown[column][landing] != Token::None) {
        --landing;
    }
    Shown[column][landing] = token;
    if (last) {
        return {};
    }
    const auto landed = [this, column, player](const QImage &screen) {
        return Mismatch(ReadGrid(screen), Shown, Blinking(column, TokenOf(3 - player)));
    };
    const QString why = FWindow.WaitUntil(landed);
    FSinceLanding.start();
    return why;
}
