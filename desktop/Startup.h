// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace desktop {

// The steps that ready the platform before the application object exists, and the report of a
// display that cannot be had, which the program gives in one line on standard error.

// Chooses the platform Qt starts on: X, through XWayland on a Wayland desktop. With no display
// to run on, reports it and returns false.
bool ChoosePlatform();

// Keeps the accessibility bridge from searching for a way to start a session bus that cannot
// be started.
void SkipHopelessBusLaunch();

// Holds Qt's messages and standard error back while the application object is made: a display
// that is set but cannot be reached, or refuses the program, is then reported in one line, and
// the program exits with status 1. A fatal message from Qt once the platform has started, as the
// window is built, is told in Qt's own words, in one line, with the same status.
void HoldStartMessages();

// Passes on what the platform wrote to standard error as it started, which it has; Qt's messages
// stay held.
void PassOnPlatformOutput();

// Passes on the messages held since HoldStartMessages(), once the window is up.
void ReleaseStartMessages();

// Where the platform finds no screen, or no font draws letters, says so in one line and exits
// with status 1.
void EndUnlessTheWindowCanShow();

} // namespace desktop
