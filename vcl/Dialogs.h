// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <exception>

namespace vcl {

// Shows text in a modal box captioned with the application's title, with one "OK" button, and
// returns once the user has dismissed it. Line breaks are kept; the text is always shown as it
// stands, never read as markup.
// Re-entrant: the call runs an event loop of its own until it returns, so timers fire, windows
// repaint and any handler not kept off by the box may run meanwhile, a box of its own included.
// A caller leaves its state whole before calling, and may find it changed after.
void ShowMessage(const QString &text);

// The same box with an error icon, for faults the program reports and survives.
void ShowError(const QString &text);

// The error box for an exception the program survives: its message, or "Unknown error".
void ShowException(std::exception_ptr exception);

} // namespace vcl
