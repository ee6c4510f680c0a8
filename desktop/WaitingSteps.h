// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// What a box that waits for the user decides, apart from the window system that tells it what
// happens and carries out what it decides: whether the user is away when the box opens, and how
// the box goes from waiting to taking the keyboard, one sign at a time.
namespace desktop::waiting {

// Which window has the keyboard, as the X server tells it.
enum class EKeyboardHolder {
    // One of the program's windows.
    ProgramWindow,
    // A window of another program on the X server.
    OtherWindow,
    // The window under the pointer, as X gives it without a window manager.
    FollowsPointer,
    // No window, on an X server of its own: the keyboard may follow the pointer then.
    NoWindow,
    // No X window, on XWayland: a window of the Wayland desktop has it.
    WaylandWindow,
};

// Whether the user is in another program: the box must then wait.
bool UserAway(EKeyboardHolder holder);

enum class EState {
    // Shown by the program, not yet mapped by the X server.
    NotMapped,
    // Mapped; the window manager has not yet answered everything the program asked of it as it
    // showed the box, which a mark sent behind those requests tells.
    MarkOnItsWay,
    // On screen without the keyboard, until the user comes back.
    WaitingForTheUser,
    // The user came back, as an X event told: the box takes the keyboard once the program has
    // taken in that event, or else takes its new account of the keyboard for an older one.
    Returning,
    // The user came back: the box has the keyboard as any box has.
    Back,
    // Closed before the user came back, as by the close button of its title bar.
    Closed,
    // Destroyed with its owner's window.
    Gone,
};

// What the box learns. The return signs come with the X server's time of them, when it tells one.
enum class ESign {
    BoxMapped,
    // The mark came back: the window manager has handled what was asked before it.
    MarkBack,
    // The window manager asks the box to take the keyboard (WM_TAKE_FOCUS).
    TakeFocusAsked,
    // The X server gave one of the program's windows the keyboard.
    KeyboardToProgram,
    // The window manager made one of the program's windows the active one.
    ProgramActive,
    // The user clicked in the box.
    ClickOnBox,
    // The program has taken in the X event that gave the last sign.
    EventTakenIn,
    BoxClosed,
    BoxGone,
    // The box's run is over: it was answered or closed.
    WaitOver,
};

enum class EAction {
    None,
    // Offers the box WM_TAKE_FOCUS at once, and sends the mark once the program has taken in the
    // box's mapping, as it asks the window manager to activate the box then.
    OfferTakeFocusThenMark,
    // Tells EventTakenIn once the program has taken in the event that gave the sign.
    AwaitEventTakenIn,
    // The box accepts the keyboard again, and takes it.
    TakeKeyboard,
    // The box accepts the keyboard again, and the owner stops asking for attention.
    StopWaiting,
};

struct TStep
{
    EState Next;
    EAction Action;
};

TStep Step(EState state, ESign sign);

// Every state and every sign, in the order they are declared.
inline constexpr EState States[] = {
        EState::NotMapped, EState::MarkOnItsWay, EState::WaitingForTheUser,
        EState::Returning, EState::Back,         EState::Closed,
        EState::Gone,
};
inline constexpr ESign Signs[] = {
        ESign::BoxMapped,     ESign::MarkBack,   ESign::TakeFocusAsked, ESign::KeyboardToProgram,
        ESign::ProgramActive, ESign::ClickOnBox, ESign::EventTakenIn,   ESign::BoxClosed,
        ESign::BoxGone,       ESign::WaitOver,
};

} // namespace desktop::waiting
