// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "rules/Regles.h"
#include "vcl/GridMetrics.h"

// Where the board shows in the string grid: the grid's one fixed row, at its top, is the drop
// row, and the board's rows follow below it, the top one first. The board counts its rows from 0
// at the top, the drop row being row -1; the grid counts its own from 0 at its top.
namespace Grille {

// The drop row, in the board's counting.
inline constexpr int LigneDeLacher = -1;

static_assert(vcl::TGridMetrics::FixedRows == 1
                      && vcl::TGridMetrics::RowCount
                              == vcl::TGridMetrics::FixedRows + Regles::Lignes,
              "the grid holds the drop row above the board's rows");

// The grid row that shows a board row, or the drop row.
constexpr int LigneDeGrille(int Ligne)
{
    return Ligne - LigneDeLacher;
}

// The board row, or the drop row, that a grid row shows.
constexpr int LigneDuPlateau(int LigneDeGrille)
{
    return LigneDeGrille + LigneDeLacher;
}

} // namespace Grille
