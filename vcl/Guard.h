// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Dialogs.h"

#include <concepts>
#include <exception>

namespace vcl {

// Runs an event handler; an exception that escapes it is reported and the program goes on. Qt
// does not support exceptions thrown through its event dispatch, so every handler is called
// through here.
template<std::invocable Handler>
void Guard(Handler &&handler) noexcept
{
    try {
        handler();
    } catch (...) {
        ShowException(std::current_exception());
    }
}

// A handler of a form as a slot: called through Guard, with the event's leading arguments.
template<typename Form, typename... Args>
auto Guarded(Form *form, void (Form::*handler)(Args...))
{
    return [form, handler](Args... args) { Guard([&] { (form->*handler)(args...); }); };
}

} // namespace vcl
