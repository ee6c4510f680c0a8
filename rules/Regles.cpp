// SPDX-License-Identifier: GPL-3.0-or-later
#include "Regles.h"

#include <utility>

namespace Regles {

namespace {

int Case(const TCases &Cases, int Colonne, int Ligne)
{
    return Cases.at(Colonne).at(Ligne);
}

constexpr int PionsParLigne = 4;
// The most of its own the last token can have on one side of it: more would have made a line
// before it.
constexpr int PorteeDUneLigne = PionsParLigne - 1;

// How many of the token's own follow it in one direction, looking three cells ahead at most: an
// empty cell, the other player's token or the board's edge stops the count.
int Alignes(const TCases &Cases, TCase Depart, TDirection Direction)
{
    const int pion = Case(Cases, Depart.X, Depart.Y);
    int compte = 0;
    for (int k = 1; k <= PorteeDUneLigne; ++k) {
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

// Each line is taken whole, as it reaches no further than three cells from the last token.
std::vector<TAlignement> Alignements(const TCases &Cases, TCase Dernier)
{
    std::vector<TAlignement> alignements;
    for (std::size_t k = 0; k < Directions.size(); k += 2) {
        const TDirection avant = Directions[k];
        const TDirection arriere = Directions[k + 1];
        const int derriere = Alignes(Cases, Dernier, arriere);
        const int longueur = derriere + 1 + Alignes(Cases, Dernier, avant);
        if (longueur < PionsParLigne) {
            continue;
        }
        TAlignement alignement;
        for (int i = -derriere; i < longueur - derriere; ++i) {
            alignement.push_back({Dernier.X + i * avant.dx, Dernier.Y + i * avant.dy});
        }
        alignements.push_back(std::move(alignement));
    }
    return alignements;
}

// Only lines through the last token can have been completed by it.
int TesterFin(const TCases &Cases, TCase Dernier, int JoueurCourant, int PionsRestants)
{
    return TesterFin(Alignements(Cases, Dernier), JoueurCourant, PionsRestants);
}

// A line completed by the last token of all is a win.
int TesterFin(const std::vector<TAlignement> &AlignementsDuDernier, int JoueurCourant,
              int PionsRestants)
{
    if (!AlignementsDuDernier.empty()) {
        return JoueurCourant;
    }
    return PionsRestants == 0 ? -1 : 0;
}

} // namespace Regles
