// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>

namespace vcl {

// The string grid's geometry in pixels, with no Qt in it, so that tools that measure the window
// from outside read the same numbers: cells of DefaultColWidth by DefaultRowHeight with
// GridLineWidth-pixel lines between them, inside a sunken edge of BorderWidth pixels.
struct TGridMetrics
{
    static constexpr int ColCount = 7;
    static constexpr int RowCount = 7;
    static constexpr int FixedRows = 1;
    static constexpr int DefaultColWidth = 46;
    static constexpr int DefaultRowHeight = 39;
    static constexpr int GridLineWidth = 2;
    static constexpr int BorderWidth = 2;
    // From one column's or row's start to the next one's.
    static constexpr int ColPitch = DefaultColWidth + GridLineWidth;
    static constexpr int RowPitch = DefaultRowHeight + GridLineWidth;

    // The column under an x position of the client area, inside the edge; positions left or
    // right of the cells give the first or the last column.
    static constexpr int ColAt(int x) { return std::clamp(x / ColPitch, 0, ColCount - 1); }
};

} // namespace vcl
