// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "desktop/Look.h"

#include <span>

// The images of assets/OmselDravik.ico, compiled in at build time.
extern const std::span<const desktop::TIconImage> ProgramIcon;
