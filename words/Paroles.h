// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "rules/Regles.h"

#include <QString>

#include <vector>

// What the game tells a player who does not see the board, by speech or on braille: who plays,
// the moves, the columns, the rows, the board, the turn and the winning lines. Players count
// columns from 1 on the left and rows from 1 at the bottom; the board's own rows count from 0 at
// the top.
namespace Paroles {

// The letter of a player's token (1 or 2); empty for any other number.
QString Lettre(int Numero);
// A player: the name and the token, or only the token for a player with no name. A name is
// told as typed, whatever it holds.
QString Qui(const QString &Nom, int Numero);

// A cell of the board, shortly: the token it shows (1 or 2; "vide" for any other number), its
// column and its row, and whether it belongs to the winning line.
QString NomDeCase(Regles::TCase Case, int Pion, bool Gagnant);
// A column's cell in the drop row, above the board: named by its column, and by the token about
// to be dropped there, if one shows.
QString NomDeLacher(int Colonne, int Pion);
// A row of the board, from its index (0 at the top).
QString NomDeRangee(int Ligne);

QString NouvellePartie(const QString &Premier);
QString ColonnePleine(int Colonne);
QString CoupHorsPartie();
// A move, where its token came to rest, and who plays next.
QString CoupEtTour(const QString &Joueur, Regles::TCase Arrivee, const QString &Suivant);
// The move that filled the board without a line.
QString CoupNul(const QString &Joueur, Regles::TCase Arrivee);
// The winning move, and where its lines lie.
QString CoupGagnant(const QString &Joueur, Regles::TCase Arrivee,
                    const std::vector<Regles::TAlignement> &Alignements);
// Where winning lines lie, each told from its lower end: "Alignement : colonne 1, rangées 1 à 4."
QString OuSontLesAlignements(const std::vector<Regles::TAlignement> &Alignements);

// A column's tokens from the bottom up, and how many cells are free.
QString Colonne(const Regles::TCases &Cases, int Colonne);
// A row (1 to 6) as one line of braille: its number and its seven cells.
QString Rangee(const Regles::TCases &Cases, int Rangee);
// The board from the bottom row up to the highest that holds a token.
QString Plateau(const Regles::TCases &Cases);
// Whose turn it is and which column is selected.
QString Tour(const QString &Joueur, int Colonne);
// That no game runs, and how to start one.
QString PasDePartie();

} // namespace Paroles
