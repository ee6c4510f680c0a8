// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardPicture.h"

#include <stdexcept>

int PlayerOf(QChar token)
{
    switch (token.toUpper().unicode()) {
    case 'X':
        return 1;
    case 'O':
        return 2;
    case '.':
        return 0;
    default:
        throw std::invalid_argument("a board picture holds only '.', 'X', 'O', 'x' and 'o'");
    }
}

QChar LetterOf(int player)
{
    return QStringLiteral(".XO").at(player);
}

namespace {

MarkedToken FindMark(const QStringList &picture)
{
    if (picture.size() != TPlateau::Lignes) {
        throw std::invalid_argument("a board picture has six rows");
    }
    MarkedToken mark;
    for (int row = 0; row < TPlateau::Lignes; ++row) {
        if (picture[row].size() != TPlateau::Colonnes) {
            throw std::invalid_argument("a board picture row has seven cells");
        }
        for (int col = 0; col < TPlateau::Colonnes; ++col) {
            const QChar cell = picture[row][col];
            if (cell.isLower()) {
                mark = {PlayerOf(cell), QPoint(col, row)};
            }
        }
    }
    return mark;
}

} // namespace

MarkedToken LayPicture(TPlateau &plateau, const QStringList &picture, const QString &nom1,
                       const QString &nom2)
{
    const MarkedToken mark = FindMark(picture);
    plateau.NouvellePartie(nom1, nom2, mark.Joueur ? mark.Joueur : 1);
    for (int col = 0; col < TPlateau::Colonnes; ++col) {
        for (int row = TPlateau::Lignes - 1; row >= 0; --row) {
            const int player = PlayerOf(picture[row][col]);
            if (player == 0 || QPoint(col, row) == mark.Position) {
                continue;
            }
            plateau.Joueur(player).Jouer(col);
            if (plateau.DernierCoup() != QPoint(col, row)) {
                throw std::invalid_argument("a board picture's tokens stack without gaps");
            }
        }
    }
    if (mark.Joueur && plateau.LigneLibre(mark.Position.x()) != mark.Position.y()) {
        throw std::invalid_argument("the marked token tops its column");
    }
    return mark;
}

QStringList PictureOf(const TPlateau &plateau)
{
    QStringList picture;
    for (int row = 0; row < TPlateau::Lignes; ++row) {
        QString line;
        for (int col = 0; col < TPlateau::Colonnes; ++col) {
            line += LetterOf(plateau.Case(col, row));
        }
        picture.append(line);
    }
    return picture;
}
