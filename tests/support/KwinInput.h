// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CompositorInput.h"

#include <QString>

#include <memory>

// Input through kwin_wayland, by its fake input protocol (org_kde_kwin_fake_input), in the
// session named by WAYLAND_DISPLAY. kwin offers that protocol only to programs installed with a
// desktop entry that asks for it, or to every program when it runs with
// KWIN_WAYLAND_NO_PERMISSION_CHECKS=1, as the tests start it. Null, with the reason why in
// *whyNot, when the compositor cannot be reached or offers no such input.
std::unique_ptr<CompositorInput> ConnectKwinInput(QString *whyNot);
