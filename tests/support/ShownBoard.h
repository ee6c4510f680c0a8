// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeRuntime.h"

#include "engine/MoteurDravik.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Grids.h"

// A board over a grid and panel laid out and coloured as in the game's window, on screen, with
// fake run-time services of its own.
struct ShownBoard
{
    ShownBoard();

    FakeRuntime Runtime;
    vcl::TPanel Panel;
    vcl::TStringGrid *Grille;
    TPlateau Plateau;
};
