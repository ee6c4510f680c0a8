// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GridMetrics.h"

#include <QRect>
#include <QString>

namespace vcl {

// What assistive technology reads of a grid of text cells: each cell's text, its name and where
// it is drawn, in the grid's own coordinates. The string grid gives its cells this way, so that its
// accessible table needs nothing more of it.
class TGridCells : public TGridMetrics
{
public:
    virtual QString Cells(int col, int row) const = 0;
    virtual QRect CellRect(int col, int row) const = 0;
    // How a cell is named to assistive technology, from its text and place.
    virtual QString AccessibleCellName(int col, int row) const = 0;
    // How a row below the fixed one is named to assistive technology.
    virtual QString AccessibleRowName(int row) const = 0;

protected:
    ~TGridCells() = default;
};

} // namespace vcl
