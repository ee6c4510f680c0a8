// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

#include <span>

class QObject;
class QStyle;
class QTranslator;

namespace desktop {

// How Qt's own parts of the window look and read: the same on every desktop, whatever its theme
// and language, as the program's own controls are.

// One image of the program's icon: its side in pixels and its premultiplied ARGB pixels, row by
// row.
struct TIconImage
{
    int Size;
    const unsigned int *Pixels;
};

// Before the application object exists: the desktop's style, palette and fonts are not read.
void IgnoreDesktopSettings();

// Qt's Fusion style, with the OK button's mark read as the PNG it is.
QStyle *NewStyle();

// The icon of those images, which need no decoding.
QIcon IconOf(std::span<const TIconImage> images);

// Qt's own texts, such as a text box's menu, in French, read at the first one shown.
QTranslator *NewToolkitTranslator(QObject *parent);

} // namespace desktop
