// SPDX-License-Identifier: GPL-3.0-or-later
#include "Graphics.h"

#include <QPainter>
#include <QStringList>

namespace vcl {

// Gives widgets one classic look through a pixel-sized font, a one-pixel bevel drawn on the
// caller's painter, and an application-wide palette of system colours, keeping no state between
// calls.
QFont SansSerif(int pixelHeight, bool bold)
{
    QFont font;
    // Families are tried in order; the style hint guides the choice only if none is installed.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    // Pixels, not points, keep the height independent of the screen's DPI, as pixel layouts need.
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

// Filled rather than stroked, so that each line covers its pixels exactly at any scale.
void DrawBevel(QPainter &painter, const QRect &rect, const QColor &topLeft,
               const QColor &bottomRight)
{
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), topLeft);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), topLeft);
    // Drawn after the top and left edges, so bottomRight takes both shared corners. QRect::right()
    // is left + width - 1: for a width of 341 from 0, the bar lies at x = 340, still inside.
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), bottomRight);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), bottomRight);
}

QPalette ClassicPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, clBtnFace);
    palette.setColor(QPalette::WindowText, clWindowText);
    palette.setColor(QPalette::Base, clWindow);
    palette.setColor(QPalette::AlternateBase, clBtnFace);
    palette.setColor(QPalette::Text, clWindowText);
    palette.setColor(QPalette::Button, clBtnFace);
    palette.setColor(QPalette::ButtonText, clWindowText);
    palette.setColor(QPalette::BrightText, clBtnHighlight);
    palette.setColor(QPalette::Light, clBtnHighlight);
    palette.setColor(QPalette::Midlight, clBtnFace);
    palette.setColor(QPalette::Mid, clBtnShadow);
    palette.setColor(QPalette::Dark, clBtnShadow);
    palette.setColor(QPalette::Shadow, cl3DDkShadow);
    palette.setColor(QPalette::Highlight, clHighlight);
    palette.setColor(QPalette::HighlightedText, clHighlightText);
    palette.setColor(QPalette::ToolTipBase, clInfoBk);
    palette.setColor(QPalette::ToolTipText, clWindowText);
    palette.setColor(QPalette::PlaceholderText, clBtnShadow);
    // Calls without a group set the role for every group, disabled included, so these greyed texts
    // must come last or be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, clBtnShadow);
    palette.setColor(QPalette::Disabled, QPalette::Text, clBtnShadow);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, clBtnShadow);
    return palette;
}

} // namespace vcl
