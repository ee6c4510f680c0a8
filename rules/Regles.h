// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <vector>

// The rules of the game, over the cells alone: where a dropped token lands, whether the last
// token placed ends the game, and whose turn follows. Nothing here knows how the board is shown.
namespace Regles {

inline constexpr int Colonnes = 7;
inline constexpr int Lignes = 6;
inline constexpr int PionsParJoueur = 21;

// The cells, indexed [column][row]: columns from 0 on the left, rows from 0 at the top. A cell
// holds a token number (1 or 2), 0 when empty. Reading outside the board raises
// std::out_of_range.
using TCases = std::array<std::array<int, Lignes>, Colonnes>;

// A cell of the board: X is its column, Y its row.
struct TCase
{
    int X = 0;
    int Y = 0;
};

// One step along a line of the board: dx columns to the right, dy rows downward.
struct TDirection
{
    int dx;
    int dy;
};

// Entries 2k and 2k+1 point opposite ways along one line: horizontal, vertical and the two
// diagonals.
inline constexpr std::array<TDirection, 8> Directions {
        {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {-1, 1}, {1, -1}}};

// The row where a token dropped into the column lands, -1 when the column is full.
int LigneLibre(const TCases &Cases, int Colonne);

// A line of four or more of one player's tokens, whole, from one end to the other.
using TAlignement = std::vector<TCase>;

// The lines of four or more through the token in this cell, across, down and along both
// diagonals: none, or up to four when one token completes several at once.
std::vector<TAlignement> Alignements(const TCases &Cases, TCase Dernier);

// About the last token placed, by the player to move: that player (1 or 2) when it completes a
// line of four or more, -1 when it was the last token left to play (a draw), 0 when the game goes
// on.
int TesterFin(const TCases &Cases, TCase Dernier, int JoueurCourant, int PionsRestants);
// The same from the lines through the last token, as Alignements() finds them.
int TesterFin(const std::vector<TAlignement> &AlignementsDuDernier, int JoueurCourant,
              int PionsRestants);

// The player to move after this one: 1 after 2, 2 after 1.
constexpr int JoueurSuivant(int Joueur)
{
    return Joueur % 2 + 1;
}

} // namespace Regles
