// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>

class QPainter;

namespace vcl {

// The platform's system colours, fixed at their classic light values so that the window reads
// the same on every desktop, dark themes included.
inline const QColor clBtnFace {212, 208, 200};
inline const QColor clBtnShadow {128, 128, 128};
inline const QColor clBtnHighlight {255, 255, 255};
inline const QColor cl3DDkShadow {64, 64, 64};
inline const QColor clInfoBk {255, 255, 225};
inline const QColor clMenu {212, 208, 200};
inline const QColor clWhite {255, 255, 255};
inline const QColor clWindow {255, 255, 255};
inline const QColor clWindowText {0, 0, 0};
inline const QColor clHighlight {10, 36, 106};
inline const QColor clHighlightText {255, 255, 255};

// The window's face, "MS Sans Serif", at a height given in pixels as the layout gives it. Few
// systems other than Windows have it: Liberation Sans or Arimo, both with Arial's metrics,
// take its place there, or else DejaVu Sans.
QFont SansSerif(int pixelHeight, bool bold = false);

// A one-pixel bevel along the inside edge of rect: one colour on the top and left edges, another on
// the bottom and right.
void DrawBevel(QPainter &painter, const QRect &rect, const QColor &topLeft,
               const QColor &bottomRight);

} // namespace vcl
