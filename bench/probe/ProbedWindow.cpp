// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProbedWindow.h"

#include "Process.h"

#include "ui/Emplacements.h"

namespace {
using Metrics = vcl::TGridMetrics;
// The grid's client area, inside the board panel's bevel and the grid's own edge.
constexpr Emplacements::TZone Grid
        = Emplacements::DansLaFenetre(Emplacements::PanelPlateau, Emplacements::Grille);
// Grid is already in window coordinates; adding the border gives the corner of cell (0, 0), from
// which the areas below are measured.
constexpr int GridLeft = Grid.Left + Metrics::BorderWidth;
constexpr int GridTop = Grid.Top + Metrics::BorderWidth;
constexpr int CellWidth = Metrics::DefaultColWidth;
constexpr int CellHeight = Metrics::DefaultRowHeight;
constexpr int ColumnPitch = Metrics::ColPitch;
constexpr int RowPitch = Metrics::RowPitch;
constexpr Emplacements::TZone Button = Emplacements::DansLaFenetre(
        Emplacements::PanelGeneral, Emplacements::ButtonNouvellePartie);
} // namespace

// The result is in screen coordinates, based on the origin read when the object was built. If the
// window moves later, a new ProbedWindow is needed.
Area ProbedWindow::Cell(int column, int gridRow) const
{
    return {FOrigin.x + GridLeft + column * ColumnPitch, FOrigin.y + GridTop + gridRow * RowPitch,
            CellWidth, CellHeight};
}

Point ProbedWindow::CellCentre(int column, int gridRow) const
{
    const Area cell = Cell(column, gridRow);
    return {cell.x + cell.width / 2, cell.y + cell.height / 2};
}

Point ProbedWindow::ButtonCentre() const
{
    return {FOrigin.x + Button.Left + Button.Width / 2, FOrigin.y + Button.Top + Button.Height / 2};
}

// The last column's pitch is cut by one pixel, so that the band ends with the last cell rather
// than on the line after it.
Area ProbedWindow::DropRow() const
{
    return {FOrigin.x + GridLeft, FOrigin.y + GridTop, Columns * ColumnPitch - 1, CellHeight};
}

Area ProbedWindow::ColumnStrip(int column) const
{
    const Area top = Cell(column, 0);
    return {top.x, top.y, CellWidth, GridRows * RowPitch - (RowPitch - CellHeight)};
}

// The snapshot holds just this cell, so the region counted starts at (0, 0) and not at the cell's
// place on the screen.
bool ProbedWindow::ShowsToken(int column, int gridRow)
{
    const Area cell = Cell(column, gridRow);
    return FScreen.Grab(cell).DarkPixels({0, 0, cell.width, cell.height}) >= TokenInk;
}

// Sleeps 2 ms between looks, and a look already begun may end past the deadline. A token that
// shows between the last look and the deadline goes unreported.
bool ProbedWindow::WaitForToken(int column, int gridRow, std::chrono::milliseconds timeout)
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

bool ProbedWindow::ShowsDropRow()
{
    // One grab serves both samples, so they come from the same moment. They lie 4 pixels in from
    // the top left and bottom right corners, away from the edges. A half-painted row, with just
    // one end pale, gives false. Grab clears the top byte of its pixels, so they compare directly
    // with the colour constant.
    const Area band = DropRow();
    const Snapshot shown = FScreen.Grab(band);
    constexpr int Inset = 4;
    return shown.Pixel(Inset, Inset) == Emplacements::CouleurRangeeDeLacher
            && shown.Pixel(band.width - Inset, band.height - Inset)
            == Emplacements::CouleurRangeeDeLacher;
}
