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

// What an X event tells a box that waits for the user, with the X server's time of it when it
// tells one (XCB_CURRENT_TIME otherwise): the box mapped; a mark window's change back from the
// window manager; the X server giving one of the program's windows the keyboard; the window
// manager making one of them the active one, or asking the box to take the keyboard
// (WM_TAKE_FOCUS). Qt tells none of these while a modal box that takes no keyboard is open.
// Elsewhere than on X, nothing.
struct TReturnSign
{
    enum EKind { None, BoxMapped, MarkBack, KeyboardToProgram, ProgramActive, TakeFocusAsked };
    EKind Kind = None;
    quint32 Time = 0;
};
TReturnSign ReadReturnSign(const QByteArray &type, const void *message, WId box, WId mark);

// Whether the window takes part in WM_TAKE_FOCUS, by which a window manager asks a window that
// takes no keyboard to take it.
void OfferTakeFocus(WId window, bool offered);

// A window of the program's own, never shown, whose change of size the window manager makes in
// its turn: sent after other requests, it comes back once the window manager has handled them.
// None elsewhere than on X.
WId CreateMark();
void SendMark(WId mark);
void DestroyMark(WId mark);

// Gives the window the keyboard, as a program does when the window manager asks it to, or when
// it has the keyboard already: time is the X server's time of what asked for it, the current
// time when none is known.
void GiveKeyboard(const QWidget &window, quint32 time);

// Asks for the user's attention with the window, or withdraws the request, as the X server
// knows it at once: Qt asks only once it has learnt that the window is no longer active, and
// withdraws only once it is again.
void AskForAttention(const QWidget &window, bool ask);

} // namespace desktop
