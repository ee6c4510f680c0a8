// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vcl {

// The steps that ready the platform before the application object exists, and the report of a
// display that cannot be had, which the program gives in one line on standard error.

// Chooses the platform Qt starts on. With no display at all, reports it and returns false.
bool ChoosePlatform();

// Keeps the accessibility bridge from searching for a way to start a session bus that cannot
// be started.
void SkipHopelessBusLaunch();

// Holds Qt's messages back while the application object is made: a display that is set but
// cannot be reached is then reported in one line, and the program exits with status 1.
void HoldStartMessages();

// Passes on the messages held since HoldStartMessages(), once the platform is up.
void ReleaseStartMessages();

} // namespace vcl
