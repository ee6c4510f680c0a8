// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SystemColors.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>

class QPainter;

namespace vcl {

// The platform's system colours, fixed at their classic light values so that the window reads
// the same on every desktop, dark themes included.
inline const QColor clBtnFace {QRgb(TSystemColors::BtnFace)};
inline const QColor clBtnShadow {QRgb(TSystemColors::BtnShadow)};
inline const QColor clBtnHighlight {QRgb(TSystemColors::BtnHighlight)};
inline const QColor cl3DDkShadow {QRgb(TSystemColors::DkShadow3D)};
inline const QColor clInfoBk {QRgb(TSystemColors::InfoBk)};
inline const QColor clMenu {QRgb(TSystemColors::Menu)};
inline const QColor clWhite {QRgb(TSystemColors::White)};
inline const QColor clWindow {QRgb(TSystemColors::Window)};
inline const QColor clWindowText {QRgb(TSystemColors::WindowText)};
inline const QColor clHighlight {QRgb(TSystemColors::Highlight)};
inline const QColor clHighlightText {QRgb(TSystemColors::HighlightText)};

// Those colours for every widget Qt draws.
QPalette ClassicPalette();

// The window's face, "MS Sans Serif", at a height given in pixels as the layout gives it. Few
// systems other than Windows have it: Liberation Sans or Arimo, both with Arial's metrics,
// take its place there, or else DejaVu Sans.
QFont SansSerif(int pixelHeight, bool bold = false);

// A one-pixel bevel along the inside edge of rect: one colour on the top and left edges, another on
// the bottom and right.
void DrawBevel(QPainter &painter, const QRect &rect, const QColor &topLeft,
               const QColor &bottomRight);

} // namespace vcl
