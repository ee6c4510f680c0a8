// SPDX-License-Identifier: GPL-3.0-or-later
#include "Paroles.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace Paroles {

namespace {

// Builds the French sentences that describe the game, as plain strings computed from the
// arguments, with no state kept between calls. Board positions come in counted from 0 with row 0
// at the top, and are turned into the players' numbers just before they enter a sentence. Larger
// messages are assembled from smaller ones: a move's sentence is followed by the turn, the draw or
// the winning lines, and the whole board is told row by row. The token's letter, empty when there
// is none, decides the wording for empty cells.
const QString CommentCommencer = QStringLiteral("Tabulation puis Espace pour en commencer une.");

// Players count the rows from the bottom, 1 to 6.
int RangeeDeLigne(int Ligne)
{
    // With six rows, index 5 at the bottom gives 1 and index 0 at the top gives 6.
    return Regles::Lignes - Ligne;
}

// A cell in a row or column read aloud or in braille: its token, or a dot when it is empty.
QString Signe(int Numero)
{
    const QString lettre = Lettre(Numero);
    return lettre.isEmpty() ? QStringLiteral(".") : lettre;
}

QString CoupJoue(const QString &Joueur, Regles::TCase Case)
{
    // The arg call that takes several strings replaces all markers in one pass, so a name holding
    // "%2" is told as typed. Chained calls would search the inserted name for markers too, which
    // is why the numbers are made strings first.
    return QStringLiteral("%1 : colonne %2, rangée %3.")
            .arg(Joueur, QString::number(Case.X + 1), QString::number(RangeeDeLigne(Case.Y)));
}

bool EnDiagonale(const Regles::TAlignement &Alignement)
{
    // On a straight line the two ends are enough: they differ in both column and row only on a
    // diagonal, whatever the order of the cells.
    return Alignement.front().X != Alignement.back().X
            && Alignement.front().Y != Alignement.back().Y;
}

// One line, from its lower end; a line across from its left end.
QString OuEstLAlignement(Regles::TAlignement Alignement)
{
    // The alignment is a copy, so sorting it leaves the caller's cells in their order.
    std::sort(Alignement.begin(), Alignement.end(), [](Regles::TCase a, Regles::TCase b) {
        // A larger Y is lower on the board, so the lowest cell comes first; equal rows fall back
        // to the leftmost column. A diagonal from X 0, Y 2 to X 3, Y 5 is thus told from column 4,
        // row 1, to column 1, row 4.
        return a.Y > b.Y || (a.Y == b.Y && a.X < b.X);
    });
    const Regles::TCase debut = Alignement.front();
    const Regles::TCase fin = Alignement.back();
    if (debut.X == fin.X) {
        return QStringLiteral("colonne %1, rangées %2 à %3")
                .arg(debut.X + 1)
                .arg(RangeeDeLigne(debut.Y))
                .arg(RangeeDeLigne(fin.Y));
    }
    if (debut.Y == fin.Y) {
        return QStringLiteral("rangée %1, colonnes %2 à %3")
                .arg(RangeeDeLigne(debut.Y))
                .arg(debut.X + 1)
                .arg(fin.X + 1);
    }
    return QStringLiteral("en diagonale, de la colonne %1, rangée %2, à la colonne %3, rangée %4")
            .arg(debut.X + 1)
            .arg(RangeeDeLigne(debut.Y))
            .arg(fin.X + 1)
            .arg(RangeeDeLigne(fin.Y));
}

} // namespace

QString Lettre(int Numero)
{
    switch (Numero) {
    case 1:
        return QStringLiteral("X");
    case 2:
        return QStringLiteral("O");
    // Callers test for this empty string to choose their wording for a cell without a token.
    default:
        return {};
    }
}

QString Qui(const QString &Nom, int Numero)
{
    return Nom.isEmpty() ? Lettre(Numero) : QStringLiteral("%1 (%2)").arg(Nom, Lettre(Numero));
}

QString NomDeCase(Regles::TCase Case, int Pion, bool Gagnant)
{
    // A token 1 at X 2, Y 5 in a winning line gives "X c3 r1, gagnant".
    const QString lettre = Lettre(Pion);
    const QString nom = QStringLiteral("%1 c%2 r%3")
                                .arg(lettre.isEmpty() ? QStringLiteral("vide") : lettre)
                                .arg(Case.X + 1)
                                .arg(RangeeDeLigne(Case.Y));
    return Gagnant ? nom + QStringLiteral(", gagnant") : nom;
}

QString NomDeLacher(int Colonne, int Pion)
{
    const QString colonne = QStringLiteral("colonne %1").arg(Colonne + 1);
    const QString lettre = Lettre(Pion);
    // Column index 0 with token 2 gives "colonne 1 : O à lâcher"; without a token only "colonne 1"
    // remains.
    return lettre.isEmpty() ? colonne : QStringLiteral("%1 : %2 à lâcher").arg(colonne, lettre);
}

QString NomDeRangee(int Ligne)
{
    return QStringLiteral("Rangée %1").arg(RangeeDeLigne(Ligne));
}

QString NouvellePartie(const QString &Premier)
{
    return QStringLiteral("Nouvelle partie : %1 commence.").arg(Premier);
}

QString ColonnePleine(int Colonne)
{
    return QStringLiteral("Colonne %1 pleine : coup refusé.").arg(Colonne + 1);
}

QString CoupHorsPartie()
{
    return QStringLiteral("Pas de partie en cours : coup refusé. ") + CommentCommencer;
}

QString CoupEtTour(const QString &Joueur, Regles::TCase Arrivee, const QString &Suivant)
{
    // The next player's name goes into its own piece before the pieces are joined, so neither name
    // is searched for the other's markers.
    return CoupJoue(Joueur, Arrivee) + QStringLiteral(" À %1 de jouer.").arg(Suivant);
}

QString CoupNul(const QString &Joueur, Regles::TCase Arrivee)
{
    return CoupJoue(Joueur, Arrivee) + QStringLiteral(" Partie nulle.");
}

QString CoupGagnant(const QString &Joueur, Regles::TCase Arrivee,
                    const std::vector<Regles::TAlignement> &Alignements)
{
    return CoupJoue(Joueur, Arrivee) + QStringLiteral(" %1 gagne la partie. ").arg(Joueur)
            + OuSontLesAlignements(Alignements);
}

// One line names its kind before the colon when it runs across or down, and in the words when
// it is diagonal; several are counted, then told in turn.
QString OuSontLesAlignements(const std::vector<Regles::TAlignement> &Alignements)
{
    // The code below needs at least one line: the count minus 2 would otherwise index far outside
    // the table of number words.
    if (Alignements.empty()) {
        return {};
    }
    QStringList lignes;
    for (const Regles::TAlignement &alignement : Alignements) {
        lignes.append(OuEstLAlignement(alignement));
    }
    if (lignes.size() == 1) {
        return (EnDiagonale(Alignements.front()) ? QStringLiteral("Alignement %1.")
                                                 : QStringLiteral("Alignement : %1."))
                .arg(lignes.front());
    }
    // Covers two to four lines, with two at index 0 and four at index 2; at() throws for a larger
    // count.
    static const std::array<QString, 3> Nombres {QStringLiteral("Deux"), QStringLiteral("Trois"),
                                                 QStringLiteral("Quatre")};
    return QStringLiteral("%1 alignements : %2.")
            .arg(Nombres.at(std::size_t(lignes.size() - 2)), lignes.join(QStringLiteral(" ; ")));
}

QString Colonne(const Regles::TCases &Cases, int Colonne)
{
    // Taken as the index of the lowest free row, with -1 for a full column; the loop and the count
    // below both depend on that.
    const int libre = Regles::LigneLibre(Cases, Colonne);
    QStringList pions;
    // Goes from the bottom row up and stops just below the free cells: when the free row is 3, it
    // reads rows 5 and 4.
    for (int ligne = Regles::Lignes - 1; ligne > libre; --ligne) {
        pions.append(Signe(Cases.at(Colonne).at(ligne)));
    }
    // Rows 0 to the free one are empty, so a free row of 3 means four free cells and -1 means
    // none.
    const int libres = libre + 1;
    const QString etat = libres == 0 ? QStringLiteral("pleine")
            : libres == 1            ? QStringLiteral("1 case libre")
                                     : QStringLiteral("%1 cases libres").arg(libres);
    const QString contenu
            = pions.isEmpty() ? QStringLiteral("vide") : pions.join(QStringLiteral(", "));
    return QStringLiteral("Colonne %1 : %2 ; %3.").arg(Colonne + 1).arg(contenu, etat);
}

QString Rangee(const Regles::TCases &Cases, int Rangee)
{
    // The same subtraction turns a player's row back into an index: row 1 reads index 5. The row
    // must lie in 1 to 6.
    const int ligne = Regles::Lignes - Rangee;
    QStringList cases;
    for (int colonne = 0; colonne < Regles::Colonnes; ++colonne) {
        // Empty cells keep their place as dots, so the position of a sign in the line gives its
        // column.
        cases.append(Signe(Cases.at(colonne).at(ligne)));
    }
    return QStringLiteral("Rangée %1 : %2").arg(Rangee).arg(cases.join(QLatin1Char(' ')));
}

// The empty rows above the highest token are told in one go.
QString Plateau(const Regles::TCases &Cases)
{
    int hauteur = 0;
    for (int colonne = 0; colonne < Regles::Colonnes; ++colonne) {
        // A column's height is the number of rows below its free one: 0 when the free row is 5,
        // and 6 when the column is full and gives -1.
        hauteur = std::max(hauteur, Regles::Lignes - 1 - Regles::LigneLibre(Cases, colonne));
    }
    // Without this return, an empty board would be told as "rangées 1 à 6 vides."
    if (hauteur == 0) {
        return QStringLiteral("Plateau vide.");
    }
    QStringList rangees;
    for (int rangee = 1; rangee <= hauteur; ++rangee) {
        rangees.append(Rangee(Cases, rangee));
    }
    // A height of 5 leaves one empty row, told in the singular; a height of 4 gives "rangées 5 à 6
    // vides.", and a height of 6 adds nothing.
    if (hauteur == Regles::Lignes - 1) {
        rangees.append(QStringLiteral("rangée %1 vide.").arg(Regles::Lignes));
    } else if (hauteur < Regles::Lignes) {
        rangees.append(
                QStringLiteral("rangées %1 à %2 vides.").arg(hauteur + 1).arg(Regles::Lignes));
    }
    return rangees.join(QStringLiteral(" ; "));
}

QString Tour(const QString &Joueur, int Colonne)
{
    return QStringLiteral("À %1 de jouer, colonne %2.").arg(Joueur, QString::number(Colonne + 1));
}

QString PasDePartie()
{
    return QStringLiteral("Pas de partie en cours. ") + CommentCommencer;
}

} // namespace Paroles
