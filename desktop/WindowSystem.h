// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractNativeEventFilter>
#include <QWidget>

#include <functional>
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

// Calls back, once, as the event that tells comes in, with its time on the X server (or
// XCB_CURRENT_TIME), when the user comes back to the program from another one: when the X server
// gives one of the program's windows the keyboard, or the window manager makes one of them the
// active one or asks the box, which takes no keyboard yet, to take it. Qt tells none of these while
// a modal box that takes no keyboard is open. The box, made but not yet shown, is not asked to take
// the keyboard before it is on screen and the window manager has answered the activation Qt asks
// for. Never elsewhere than on X; the watch lasts as long as the filter returned.
std::unique_ptr<QAbstractNativeEventFilter> WhenTheUserIsBack(const QWidget &box,
                                                              std::function<void(quint32)> back);

// Gives the window the keyboard, as a program does when the window manager asks it to, or when
// it has the keyboard already: time is the X server's time of what asked for it, the current
// time when none is known.
void GiveKeyboard(const QWidget &window, quint32 time);

// Asks for the user's attention with the window, or withdraws the request, as the X server
// knows it at once: Qt asks only once it has learnt that the window is no longer active, and
// withdraws only once it is again.
void AskForAttention(const QWidget &window, bool ask);

} // namespace desktop
