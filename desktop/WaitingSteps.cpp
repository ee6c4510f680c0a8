// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaitingSteps.h"

namespace desktop::waiting {

bool UserAway(EKeyboardHolder holder)
{
    switch (holder) {
    case EKeyboardHolder::OtherWindow:
    case EKeyboardHolder::WaylandWindow:
        return true;
    case EKeyboardHolder::ProgramWindow:
    case EKeyboardHolder::FollowsPointer:
    case EKeyboardHolder::NoWindow:
        return false;
    }
    return false;
}

namespace {

// Whether the X server tells that the user is back, whatever the window manager does meanwhile.
bool TellsTheUserIsBack(ESign sign)
{
    return sign == ESign::KeyboardToProgram || sign == ESign::ProgramActive;
}

// Until the box is on screen and the window manager has caught up, a request to take the
// keyboard is its answer to the activation the program asks as it shows the box, not the user's.
TStep StepShowing(EState state, ESign sign)
{
    if (sign == ESign::BoxMapped) {
        return {EState::MarkOnItsWay, EAction::OfferTakeFocusThenMark};
    }
    if (sign == ESign::MarkBack && state == EState::MarkOnItsWay) {
        return {EState::WaitingForTheUser, EAction::None};
    }
    if (TellsTheUserIsBack(sign)
        || (sign == ESign::TakeFocusAsked && state == EState::WaitingForTheUser)) {
        return {EState::Returning, EAction::AwaitEventTakenIn};
    }
    return {state, EAction::None};
}

} // namespace

TStep Step(EState state, ESign sign)
{
    if (state == EState::Gone || sign == ESign::BoxGone) {
        return {EState::Gone, EAction::None};
    }
    if (sign == ESign::WaitOver) {
        return {state, EAction::StopWaiting};
    }
    if (state == EState::Back || state == EState::Closed) {
        return {state, EAction::None};
    }
    if (sign == ESign::BoxClosed) {
        return {EState::Closed, EAction::None};
    }
    // A click reaches the program as an event it has taken in already.
    if (sign == ESign::ClickOnBox || (sign == ESign::EventTakenIn && state == EState::Returning)) {
        return {EState::Back, EAction::TakeKeyboard};
    }
    if (state == EState::Returning) {
        return {state, EAction::None};
    }
    return StepShowing(state, sign);
}

} // namespace desktop::waiting
