// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BoardPicture.h"

#include "engine/MoteurDravik.h"
#include "vcl/Grids.h"

#include <QStringList>

// The game's board, and the grid that shows it, as pictures (BoardPicture.h).

// Starts a game on the board, with the marked token's player (else player 1) to move, and
// lays every token of the picture but the marked one, column by column from the bottom up.
MarkedToken LayPicture(TPlateau &plateau, const QStringList &picture,
                       const QString &nom1 = QStringLiteral("Joueur 1"),
                       const QString &nom2 = QStringLiteral("Joueur 2"));

// The board's cells as a picture, in capitals.
QStringList PictureOf(const TPlateau &plateau);

// The board as the grid shows it, below its drop row.
QStringList PictureShown(const vcl::TStringGrid &grid);

// The board's cells that the grid marks, below its drop row: '#' for a marked cell, '.' for
// another.
QStringList MarksShown(const vcl::TStringGrid &grid);
