// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <xcb/xcb.h>

// A window of the test's own on the X server in DISPLAY, such as XWayland's, kept above other
// windows, that records the clicks and keys it receives, as the X server delivers them: a
// witness of where input given elsewhere went. The getters first read the events received so
// far, so that a test can wait on them.
class XInputWindow
{
public:
    XInputWindow() = default;
    XInputWindow(const XInputWindow &) = delete;
    XInputWindow &operator=(const XInputWindow &) = delete;
    ~XInputWindow();

    // Connects and shows the window; why it could not, empty once it is asked for.
    QString Open(const QString &caption, QSize size);

    xcb_window_t Id() const { return FWindow; }
    // Whether the window is shown on the screen.
    bool Viewable();
    // The window's area on the screen; null while it is not shown.
    QRect Geometry();
    // The points of the screen where the left button was pressed on the window.
    QList<QPoint> Clicks();
    // The keys pressed while the window had the keyboard, as Linux evdev codes.
    QList<int> Keys();

    // Where the X server has the pointer on the screen.
    QPoint Pointer();
    // The window that has X's input focus; none (0) when no X window has it.
    xcb_window_t InputFocus();
    // The window the window manager names as active (_NET_ACTIVE_WINDOW); 0 for none.
    xcb_window_t ActiveWindow();

private:
    void ReadEvents();
    xcb_atom_t Atom(const char *name);
    xcb_window_t Root() const;

    xcb_connection_t *FConnection = nullptr;
    xcb_window_t FWindow = 0;
    QList<QPoint> FClicks;
    QList<int> FKeys;
};
