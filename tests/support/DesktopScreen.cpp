// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopScreen.h"

#include "GameScreen.h"
#include "Referee.h"
#include "ScreenGame.h"
#include "TypingWindow.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QList>
#include <QTest>

#include <algorithm>
#include <utility>

QRect TitleBar(const XWindow &window)
{
    const QRect frame = window.Frame();
    return {frame.topLeft(), QPoint(frame.right(), window.Geometry().top() - 1)};
}

// The event loop runs between two shots, as the programs drawing there would.
QString Settled(const QRect &area, QImage *shot, int timeout)
{
    const QDeadlineTimer deadline(timeout);
    *shot = QImage();
    for (;;) {
        const QImage last = std::exchange(*shot, XWindow::Screen(area));
        QString why;
        if (*shot != last) {
            why = QStringLiteral("it kept changing");
        } else if (PixelsOtherThan(*shot, shot->rect(), CommonColour(*shot)) == 0) {
            why = QStringLiteral("it showed one colour only");
        } else {
            return {};
        }
        if (deadline.hasExpired()) {
            return QStringLiteral("the screen at %1,%2 %3x%4 did not settle within %5 ms: %6")
                    .arg(area.x())
                    .arg(area.y())
                    .arg(area.width())
                    .arg(area.height())
                    .arg(timeout)
                    .arg(why);
        }
        QTest::qWait(XWindow::PollPause);
    }
}

QRect LowestInk(const QImage &shot)
{
    QRect ink;
    for (int y = shot.height() - 1; y >= shot.height() / 2; --y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (qGray(shot.pixel(x, y)) < 64) {
                ink |= QRect(x, y, 1, 1);
            }
        }
        if (!ink.isEmpty() && y < ink.top() - 2) {
            break;
        }
    }
    return ink;
}

QString FindOkButton(XWindow &box, QPoint *ok)
{
    // The message's second line, under the winner's name.
    const QString line = WinnerMessage(QString()).trimmed();
    // mutter shows the box at its final size before the program has drawn it there: the part
    // not drawn yet is dark as ink across the box's width, and the button may still show where
    // it stood at the box's first size. Drawn, the box stays the same from one shot to the next.
    QImage previous;
    const auto drawn = [&](const QImage &shot) {
        const QImage text = DrawnText(line, QGuiApplication::font(), CommonColour(shot));
        if (BestMatch(shot, text) > SameText) {
            return QStringLiteral("the box does not show \"%1\"").arg(line);
        }
        if (LowestInk(shot).width() > shot.width() / 2) {
            return QStringLiteral("the box is not drawn in full");
        }
        if (std::exchange(previous, shot) != shot) {
            return QStringLiteral("the box is still being drawn");
        }
        return QString();
    };
    QImage shot;
    if (QString why = box.WaitUntil(drawn, &shot); !why.isEmpty()) {
        return why;
    }
    *ok = LowestInk(shot).center();
    return {};
}

QString DrawnCaption(const QString &caption, int width, QImage *drawn)
{
    TypingWindow reference(caption);
    reference.resize(width, 60);
    reference.show();
    XWindow window;
    // The title bar is read from the screen, once the window shows there.
    window.ReadFrom(XWindow::Source::Screen);
    if (!QTest::qWaitForWindowExposed(&reference)) {
        return QStringLiteral("the reference window did not show");
    }
    window.SetId(xcb_window_t(reference.winId()));
    const auto titleBar = [&](QImage *shot) {
        if (QString why = window.Activate(); !why.isEmpty()) {
            return why;
        }
        if (QString why = window.Locate(); !why.isEmpty()) {
            return why;
        }
        // Some window managers (mutter) draw a window a while after it is mapped, active and
        // placed: until then the screen shows what was under it.
        const auto blank = [](const QImage &page) {
            return PixelsOtherThan(page, page.rect(), TypingWindow::Page) == 0
                    ? QString()
                    : QStringLiteral("the reference window is not drawn on the screen");
        };
        if (QString why = window.WaitUntil(blank); !why.isEmpty()) {
            return why;
        }
        return Settled(TitleBar(window), shot);
    };
    QImage named;
    QImage unnamed;
    if (QString why = titleBar(&named); !why.isEmpty()) {
        return why;
    }
    // Blank rather than empty: a window manager may show the program's name in
    // place of an empty caption.
    reference.setTitle(QStringLiteral("\u00a0"));
    if (QString why = titleBar(&unnamed); !why.isEmpty()) {
        return why;
    }
    // The caption is the run of changed columns about the middle; a title bar's rounded corners
    // may change by a pixel against what is under them.
    QList<int> changed;
    for (int x = 0; x < named.width(); ++x) {
        for (int y = 0; y < named.height(); ++y) {
            if (named.pixel(x, y) != unnamed.pixel(x, y)) {
                changed.append(x);
                break;
            }
        }
    }
    if (changed.isEmpty()) {
        return QStringLiteral("the window manager draws no caption");
    }
    const int middle = named.width() / 2;
    const auto nearest = std::min_element(changed.begin(), changed.end(), [&](int a, int b) {
        return qAbs(a - middle) < qAbs(b - middle);
    });
    const int gap = named.height() / 2;
    auto first = nearest;
    while (first != changed.begin() && *first - *(first - 1) <= gap) {
        --first;
    }
    auto last = nearest;
    while (last + 1 != changed.end() && *(last + 1) - *last <= gap) {
        ++last;
    }
    QRect text;
    for (int y = 0; y < named.height(); ++y) {
        for (int x = *first; x <= *last; ++x) {
            if (named.pixel(x, y) != unnamed.pixel(x, y)) {
                text |= QRect(x, y, 1, 1);
            }
        }
    }
    *drawn = named.copy(text);
    return {};
}
