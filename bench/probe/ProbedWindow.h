// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "XScreen.h"

#include "vcl/GridMetrics.h"

#include <chrono>

// The window layout that the game and the floor program share, placed on the screen: a grid of
// 7 by 7 cells whose top row is the drop row, and the new-game button.
class ProbedWindow
{
public:
    static constexpr int Columns = vcl::TGridMetrics::ColCount;
    static constexpr int GridRows = vcl::TGridMetrics::RowCount;
    // Black ink a token leaves in its cell; an empty cell has none.
    static constexpr int TokenInk = 40;

    ProbedWindow(XScreen &screen, xcb_window_t id)
        : FScreen(screen), FId(id), FOrigin(screen.Origin(id))
    { }

    xcb_window_t Id() const { return FId; }

    // Grid rows count from the drop row, 0, down to the bottom board row, 6.
    Area Cell(int column, int gridRow) const;
    Point CellCentre(int column, int gridRow) const;
    Point ButtonCentre() const;
    Area DropRow() const;
    Area ColumnStrip(int column) const;

    bool ShowsToken(int column, int gridRow);
    // Waits for a token to show in a cell; false when none showed in time.
    bool WaitForToken(int column, int gridRow, std::chrono::milliseconds timeout);
    // Whether the drop row shows, pale from one end to the other.
    bool ShowsDropRow();

private:
    XScreen &FScreen;
    xcb_window_t FId;
    Point FOrigin;
};
