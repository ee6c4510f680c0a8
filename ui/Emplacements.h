// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vcl/SystemColors.h"

#include <cstdint>

// Where the window and the controls that the player works with lie, in pixels, and the drop
// row's colour, with no Qt in them: the window is laid out by them, and the tests and the tools
// that look at the window from outside read the same numbers.
namespace Emplacements {

// A rectangle: left, top, width and height.
struct TZone
{
    int Left;
    int Top;
    int Width;
    int Height;
};

// The window's client area on the screen.
inline constexpr TZone Fenetre {294, 118, 613, 292};

// The two panels, in the window.
inline constexpr TZone PanelPlateau {0, 0, 341, 292};
inline constexpr TZone PanelGeneral {341, 0, 272, 292};
// The grid, in the board's panel.
inline constexpr TZone Grille {1, 1, 339, 290};
// The button and the name boxes, in the right panel.
inline constexpr TZone ButtonNouvellePartie {8, 16, 257, 25};
inline constexpr TZone EditJoueur1 {96, 64, 160, 21};
inline constexpr TZone EditJoueur2 {96, 104, 160, 21};

// A zone of a panel, in the window's coordinates.
constexpr TZone DansLaFenetre(TZone panel, TZone zone)
{
    return {panel.Left + zone.Left, panel.Top + zone.Top, zone.Width, zone.Height};
}

// The drop row's colour, 0xRRGGBB, pale under the board's white cells.
inline constexpr std::uint32_t CouleurRangeeDeLacher = vcl::TSystemColors::InfoBk;
// The board's cells.
inline constexpr std::uint32_t CouleurCases = vcl::TSystemColors::White;

} // namespace Emplacements
