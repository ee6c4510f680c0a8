// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vcl/GridMetrics.h"

#include <array>

// The quickest game to a win, with no Qt in it, played by the tests and the benchmarks alike:
// the first player stacks four tokens in column 0 while the second puts three in column 1.
inline constexpr std::array<int, 7> QuickWin {0, 1, 0, 1, 0, 1, 0};

// The grid row, from the drop row (0) down, where a move of the quick win lands.
constexpr int QuickWinLanding(int move)
{
    return vcl::TGridMetrics::RowCount - 1 - move / 2;
}
