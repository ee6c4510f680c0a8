// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WaitingSteps.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QWidget>

#include <memory>

namespace desktop {

// What the X server knows of the program's windows and Qt does not act on, or learns late.
// Elsewhere than on X, Qt's own account stands: each call does nothing, and each question has
// the answer of a program whose window has the keyboard.

// Ends the program, saying why in one line on the error output, once another program destroys
// this window: Qt would run on without it, unseen, with no way left to end it. The watch lasts
// as long as the filter returned, none elsewhere than on X.
std::unique_ptr<QAbstractNativeEventFilter> EndWhenDestroyed(const QWidget &window);

// Whether the program is ending because its window was destroyed.
bool WindowDestroyed();

// Which window has the keyboard now, as the X server says. Qt learns that the user went to
// another program only a moment later; the X server knows at once.
waiting::EKeyboardHolder KeyboardHolder();

// Whether the window manager names one of the program's windows as the active one.
bool ProgramWindowActive();

// What an X event tells, read from the event alone: a window mapped or changed in size; one of
// the program's windows given the keyboard; the active window changed; the window manager asking
// a window to take the keyboard (WM_TAKE_FOCUS). Time is the X server's time of it, when it
// tells one (XCB_CURRENT_TIME otherwise). Qt tells none of these while a modal box that takes no
// keyboard is open. Elsewhere than on X, nothing.
struct TWindowEvent
{
    enum EKind { Other, Mapped, Resized, KeyboardIn, ActiveWindowChanged, TakeFocusAsked };
    EKind Kind = Other;
    WId Window = 0;
    quint32 Time = 0;
};
TWindowEvent ReadWindowEvent(const QByteArray &type, const void *message);

// Whether the window takes part in WM_TAKE_FOCUS, by which a window manager asks a window that
// takes no keyboard to take it.
void OfferTakeFocus(WId window, bool offered);

// Gives the window the keyboard, as a program does when the window manager asks it to, or when
// it has the keyboard already: time is the X server's time of what asked for it, the current
// time when none is known.
void GiveKeyboard(const QWidget &window, quint32 time);

// Asks for the user's attention with the window, or withdraws the request, as the X server
// knows it at once: Qt asks only once it has learnt that the window is no longer active, and
// withdraws only once it is again.
void AskForAttention(const QWidget &window, bool ask);

// A window of the program's own, never shown, whose change of size the window manager makes in
// its turn: sent after other requests, it comes back, as a Resized event of Id(), once the window
// manager has handled them. None elsewhere than on X.
class TWindowManagerMark
{
public:
    TWindowManagerMark();
    ~TWindowManagerMark();
    TWindowManagerMark(const TWindowManagerMark &) = delete;
    TWindowManagerMark &operator=(const TWindowManagerMark &) = delete;

    WId Id() const { return FWindow; }
    void Send();

private:
    WId FWindow;
};

} // namespace desktop
