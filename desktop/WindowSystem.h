// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractNativeEventFilter>
#include <QWidget>

#include <memory>

namespace desktop {

// What the X server knows of the program's windows and Qt does not act on, or learns late.
// Elsewhere than on X, Qt's own account stands.

// Ends the program, saying why in one line on the error output, once another program destroys
// this window: Qt would run on without it, unseen, with no way left to end it. The watch lasts
// as long as the filter returned, none elsewhere than on X.
std::unique_ptr<QAbstractNativeEventFilter> EndWhenDestroyed(const QWidget &window);

// Whether the program is ending because its window was destroyed.
bool WindowDestroyed();

// Whether one of the program's windows may have the keyboard now: false once the X server says
// another program's window has it. Qt learns that the user went to another program only a moment
// later; the X server knows at once.
bool ProgramHasKeyboard();

} // namespace desktop
