// SPDX-License-Identifier: GPL-3.0-or-later
#include "Regles.h"

namespace Regles {

namespace {

int Case(const TCases &Cases, int Colonne, int Ligne)
{
    return Cases.at(Colonne).at(Ligne);
}

// How many of the token's own follow it in one direction, looking three cells ahead at most: an
// empty cell, the other player's token or the board's edge stops the count.
int Alignes(const TCases &Cases, TCase Depart, TDirection Direction)
{
    const int pion = Case(Cases, Depart.X, Depart.Y);
    int compte = 0;
    for (int k = 1; k <= 3; ++k) {
        const int x = Depart.X + k * Direction.dx;
        const int y = Depart.Y + k * Direction.dy;
        if (x < 0 || x >= Colonnes || y < 0 || y >= Lignes || Case(Cases, x, y) != pion) {
            break;
        }
        ++compte;
    }
    return compte;
}

} // namespace

// Tokens stack without gaps, so the last empty cell above the first occupied one is the lowest.
int LigneLibre(const TCases &Cases, int Colonne)
{
    int ligne = -1;
    for (int l = 0; l < Lignes && Case(Cases, Colonne, l) == 0; ++l) {
        ligne = l;
    }
    return ligne;
}

// A line of four or more needs three of the token's own next to it, on either side.
bool FormeUneLigne(const TCases &Cases, TCase Dernier)
{
    for (std::size_t k = 0; k < Directions.size(); k += 2) {
        if (Alignes(Cases, Dernier, Directions[k]) + Alignes(Cases, Dernier, Directions[k + 1])
            >= 3) {
            return true;
        }
    }
    return false;
}

// Only lines through the last token can have been completed by it; a line completed by the last
// token of all is a win.
int TesterFin(const TCases &Cases, TCase Dernier, int JoueurCourant, int PionsRestants)
{
    if (FormeUneLigne(Cases, Dernier)) {
        return JoueurCourant;
    }
    return PionsRestants == 0 ? -1 : 0;
}

} // namespace Regles
