// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ScreenGame.h"
#include "XWindow.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

// What the window manager draws around the program's windows, and the end-of-game box, as the
// screen shows them.

// The frame's band above the client area, where the window manager shows the caption.
QRect TitleBar(const XWindow &window);

// Waits until the window manager has drawn an area of the screen: two shots in a row alike, of
// more than one colour. Sets the last shot taken; returns why the area did not settle, empty once
// it did.
QString Settled(const QRect &area, QImage *shot, int timeout = ScreenTimeout);

// Where the box shows its OK button, in its client area, once the box is drawn in full: some
// window managers (mutter) show a window a while after it is mapped, and until then the screen
// shows what lies under it, or the box before the program drew it at its size. The button's
// caption is the lowest ink in the box, below the message.
QString FindOkButton(XWindow &box, QPoint *ok);

// The lowest run of dark ink in the lower half of a shot, a few rows apart from any above it:
// a box's OK button's caption.
QRect LowestInk(const QImage &shot);

// The caption as the window manager draws it, active, in a title bar wide enough for it: what
// a caption drawn with it and one drawn empty differ by, in its own title bar. A caption centred
// in a title bar of an odd width is drawn half a pixel off one centred in an even width, and its
// letters are smoothed otherwise: the window is as wide as asked.
QString DrawnCaption(const QString &caption, int width, QImage *drawn);
