// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Emplacements.h"

#include "vcl/Graphics.h"
#include "vcl/Grids.h"

#include <QFont>
#include <QRect>

// The window's layout in Qt's terms, from Emplacements.h, and the board's look, shared with the
// tests that show a board without the rest of the window.
namespace Disposition {

constexpr QRect Rectangle(Emplacements::TZone zone)
{
    return {zone.Left, zone.Top, zone.Width, zone.Height};
}

inline constexpr QRect Fenetre = Rectangle(Emplacements::Fenetre);
// The board's panel in the window, and the grid in that panel.
inline constexpr QRect PanelPlateau = Rectangle(Emplacements::PanelPlateau);
inline constexpr QRect Grille = Rectangle(Emplacements::Grille);
// The right panel in the window, and the controls the player works with in it.
inline constexpr QRect PanelGeneral = Rectangle(Emplacements::PanelGeneral);
inline constexpr QRect ButtonNouvellePartie = Rectangle(Emplacements::ButtonNouvellePartie);
inline constexpr QRect EditJoueur1 = Rectangle(Emplacements::EditJoueur1);
inline constexpr QRect EditJoueur2 = Rectangle(Emplacements::EditJoueur2);

// The tokens' face, in the grid and in the X and O legend.
inline QFont PoliceDesPions()
{
    return vcl::SansSerif(32, true);
}

// The board's look: white cells under a pale drop row, and the tokens' face.
inline void HabillerGrille(vcl::TStringGrid &grille)
{
    grille.setGeometry(Grille);
    grille.SetColor(QColor(QRgb(Emplacements::CouleurCases)));
    grille.SetFixedColor(QColor(QRgb(Emplacements::CouleurRangeeDeLacher)));
    grille.setFont(PoliceDesPions());
}

} // namespace Disposition
