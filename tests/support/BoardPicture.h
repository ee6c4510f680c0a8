// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/MoteurDravik.h"

#include <QStringList>

// A board as a picture: six rows of seven characters from the top row down, '.' for an empty
// cell, 'X' and 'O' for the tokens of players 1 and 2. A lower-case 'x' or 'o' marks the token
// to be played last; it must top its column.
struct MarkedToken
{
    int Joueur = 0;
    QPoint Position {-1, -1};
};

// Starts a game on the board, with the marked token's player (else player 1) to move, and
// lays every token of the picture but the marked one, column by column from the bottom up.
MarkedToken LayPicture(TPlateau &plateau, const QStringList &picture,
                       const QString &nom1 = QStringLiteral("Joueur 1"),
                       const QString &nom2 = QStringLiteral("Joueur 2"));

// The board's cells as a picture, in capitals.
QStringList PictureOf(const TPlateau &plateau);

// A cell's player (0 for an empty cell), from its character in a picture, either case.
int PlayerOf(QChar token);
// The character of a player's token (0 for none) in a picture, in capitals.
QChar LetterOf(int player);
