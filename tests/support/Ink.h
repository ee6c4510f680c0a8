// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRect>

// What a drawing leaves on an image: its ink, the pixels a test tells from the background.

// Black text's ink: a token's strokes, a letter.
inline bool IsDark(QRgb pixel)
{
    return qGray(pixel) < 100;
}

// Light text's ink, on a dark background: a token's strokes in a marked cell.
inline bool IsLight(QRgb pixel)
{
    return qGray(pixel) > 155;
}

// The smallest rectangle holding every pixel of an area that isInk(pixel) picks out; empty when
// none does.
template<typename IsInk>
QRect InkBox(const QImage &image, const QRect &area, IsInk isInk)
{
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (isInk(image.pixel(x, y))) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

// How many pixels of a rectangle are dark, as a token's black strokes are.
inline int DarkPixels(const QImage &image, const QRect &rect)
{
    int dark = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            dark += IsDark(image.pixel(x, y)) ? 1 : 0;
        }
    }
    return dark;
}
