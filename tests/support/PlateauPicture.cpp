// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlateauPicture.h"

#include <stdexcept>

// Carries positions between the engine, the grid and text pictures, so that a test can set up a
// board and compare it as lines of letters. Laying plays the tokens through the engine's own
// moves, while reading goes row by row from the top, from the engine's cells or from the grid,
// whose rows sit one lower because of the drop row.
MarkedToken LayPicture(TPlateau &plateau, const QStringList &picture, const QString &nom1,
                       const QString &nom2)
{
    const MarkedToken mark = CellsOf(picture).Mark;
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
    // A mark floating over an empty cell fails here, since the column's free row lies lower; a
    // token above the mark has already failed in the loop, having dropped into the mark's cell.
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

QStringList PictureShown(const vcl::TStringGrid &grid)
{
    QStringList picture;
    for (int row = 0; row < TPlateau::Lignes; ++row) {
        QString line;
        for (int col = 0; col < TPlateau::Colonnes; ++col) {
            const QString text = grid.Cells(col, row + 1);
            // Text that is neither player's token is written as unreadable, not taken for an empty
            // cell.
            line += text.isEmpty()           ? LetterOf(0)
                    : text == TexteDuPion(1) ? LetterOf(1)
                    : text == TexteDuPion(2) ? LetterOf(2)
                                             : QLatin1Char(Letter(Token::Unreadable));
        }
        picture.append(line);
    }
    return picture;
}

QStringList MarksShown(const vcl::TStringGrid &grid)
{
    QStringList picture;
    for (int row = 0; row < TPlateau::Lignes; ++row) {
        QString line;
        for (int col = 0; col < TPlateau::Colonnes; ++col) {
            line += grid.Marked(col, row + 1) ? QLatin1Char('#') : QLatin1Char('.');
        }
        picture.append(line);
    }
    return picture;
}
