// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "rules/Regles.h"

#include <QChar>
#include <QPoint>
#include <QStringList>

// The tests' one vocabulary for a board: a token, and a board as a picture of six rows of seven
// characters from the top row down, '.' for an empty cell, 'X' and 'O' for the tokens of players
// 1 and 2, '?' for a cell that shows anything but a token. A lower-case 'x' or 'o' marks the token
// played last; it must top its column.

enum class Token { None, X, O, Unreadable };

// A player's token: 1 for X, 2 for O, 0 for none.
Token TokenOf(int player);
// A token's character in a picture, in capitals.
char Letter(Token token);
// A cell's player (0 for an empty cell), from its character in a picture, either case.
int PlayerOf(QChar letter);
// The character of a player's token (0 for none) in a picture, in capitals.
QChar LetterOf(int player);

struct MarkedToken
{
    int Joueur = 0;
    QPoint Position {-1, -1};
};

// The cells of a picture, the marked token included, and the marked token.
struct PictureCells
{
    Regles::TCases Cases {};
    MarkedToken Mark;
};

// Reads a picture; refuses one of the wrong size, with other characters, with tokens that do not
// stack from the bottom, or whose marked token does not top its column.
PictureCells CellsOf(const QStringList &picture);
