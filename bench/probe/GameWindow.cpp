// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameWindow.h"

#include "Process.h"

#include "vcl/GridMetrics.h"

namespace {
using Metrics = vcl::TGridMetrics;
// The grid's client area, inside the board panel's bevel and the grid's own edge.
constexpr int GridLeft = 1 + Metrics::BorderWidth;
constexpr int GridTop = 1 + Metrics::BorderWidth;
constexpr int CellWidth = Metrics::DefaultColWidth;
constexpr int CellHeight = Metrics::DefaultRowHeight;
constexpr int ColumnPitch = Metrics::ColPitch;
constexpr int RowPitch = Metrics::RowPitch;
// In window coordinates, as left, top, width and height. Its centre comes out at 349 + 128 = 477
// and 16 + 12 = 28 before the window's origin is added.
constexpr Area Button {349, 16, 257, 25};
} // namespace

// Cells start one pitch apart but are measured by their own width and height, so the area leaves
// out the lines between them.
Area GameWindow::Cell(int column, int gridRow) const
{
    return {FOrigin.x + GridLeft + column * ColumnPitch, FOrigin.y + GridTop + gridRow * RowPitch,
            CellWidth, CellHeight};
}

Point GameWindow::CellCentre(int column, int gridRow) const
{
    const Area cell = Cell(column, gridRow);
    return {cell.x + cell.width / 2, cell.y + cell.height / 2};
}

Point GameWindow::ButtonCentre() const
{
    return {FOrigin.x + Button.x + Button.width / 2, FOrigin.y + Button.y + Button.height / 2};
}

Area GameWindow::DropRow() const
{
    return {FOrigin.x + GridLeft, FOrigin.y + GridTop, Columns * ColumnPitch - 1, CellHeight};
}

// Runs from the top of row 0 to the bottom of the last row: the last row counts with its cell
// height instead of a full pitch.
Area GameWindow::ColumnStrip(int column) const
{
    const Area top = Cell(column, 0);
    return {top.x, top.y, CellWidth, GridRows * RowPitch - (RowPitch - CellHeight)};
}

bool GameWindow::ShowsToken(int column, int gridRow)
{
    const Area cell = Cell(column, gridRow);
    return FScreen.Grab(cell).DarkPixels({0, 0, cell.width, cell.height}) >= TokenInk;
}

// The deadline is tested before each look, so a timeout of zero returns false without reading the
// screen.
bool GameWindow::WaitForToken(int column, int gridRow, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (ShowsToken(column, gridRow)) {
            return true;
        }
        Pause(std::chrono::milliseconds(2));
    }
    return false;
}
