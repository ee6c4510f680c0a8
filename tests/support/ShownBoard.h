// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/MoteurDravik.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Grids.h"

// A board over a grid and panel laid out and coloured as in the game's window, on screen.
struct ShownBoard
{
    ShownBoard();

    vcl::TPanel Panel;
    vcl::TStringGrid *Grille;
    TPlateau Plateau;
};
