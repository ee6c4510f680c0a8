// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vcl/Graphics.h"
#include "vcl/Grids.h"

#include <QFont>
#include <QRect>

// The board's part of the window, shared with the tests that show a board without the rest of
// the window.
namespace Disposition {

// The board's panel in the window, and the grid in that panel.
inline constexpr QRect PanelPlateau {0, 0, 341, 292};
inline constexpr QRect Grille {1, 1, 339, 290};

// The tokens' face, in the grid and in the X and O legend.
inline QFont PoliceDesPions()
{
    return vcl::SansSerif(32, true);
}

// The board's look: white cells under a pale drop row, and the tokens' face.
inline void HabillerGrille(vcl::TStringGrid &grille)
{
    grille.setGeometry(Grille);
    grille.SetColor(vcl::clWhite);
    grille.SetFixedColor(vcl::clInfoBk);
    grille.setFont(PoliceDesPions());
}

} // namespace Disposition
