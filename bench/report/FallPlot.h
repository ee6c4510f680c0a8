// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Results.h"

#include <QString>

// Draws when each step of the fall animation reached the screen against its schedule, the
// board row k being due (k + 2) x 100 ms after the click, and saves the picture as a PNG.
void DrawFallPlot(const Results &results, const QString &path);
