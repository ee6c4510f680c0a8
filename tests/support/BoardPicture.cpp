// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardPicture.h"

#include <stdexcept>

// Translates between player numbers, tokens and picture characters for the tests. CellsOf reads a
// picture from the top row down through PlayerOf and throws at the first breach of its rules.
// LetterOf goes the other way, through TokenOf and Letter.
Token TokenOf(int player)
{
    switch (player) {
    case 0:
        return Token::None;
    case 1:
        return Token::X;
    case 2:
        return Token::O;
    default:
        return Token::Unreadable;
    }
}

char Letter(Token token)
{
    switch (token) {
    case Token::None:
        return '.';
    case Token::X:
        return 'X';
    case Token::O:
        return 'O';
    case Token::Unreadable:
        return '?';
    }
    return '?';
}

int PlayerOf(QChar letter)
{
    switch (letter.toUpper().unicode()) {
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

// A number other than 0, 1 or 2 gives '?', which PlayerOf refuses to read back.
QChar LetterOf(int player)
{
    return QLatin1Char(Letter(TokenOf(player)));
}

PictureCells CellsOf(const QStringList &picture)
{
    if (picture.size() != Regles::Lignes) {
        throw std::invalid_argument("a board picture has six rows");
    }
    PictureCells read;
    for (int row = 0; row < Regles::Lignes; ++row) {
        if (picture[row].size() != Regles::Colonnes) {
            throw std::invalid_argument("a board picture row has seven cells");
        }
        for (int col = 0; col < Regles::Colonnes; ++col) {
            const QChar cell = picture[row][col];
            read.Cases[col][row] = PlayerOf(cell);
            if (cell.isLower()) {
                read.Mark = {PlayerOf(cell), QPoint(col, row)};
            }
            // The row above is already read, so a token there over an empty cell here is a gap.
            if (row > 0 && read.Cases[col][row] == 0 && read.Cases[col][row - 1] != 0) {
                throw std::invalid_argument("a board picture's tokens stack without gaps");
            }
        }
    }
    const QPoint mark = read.Mark.Position;
    // Without a mark, Joueur is 0 and the position (-1, -1): testing it first keeps that out of
    // the indexing. A mark in row 0 has nothing above it.
    if (read.Mark.Joueur && mark.y() > 0 && read.Cases[mark.x()][mark.y() - 1] != 0) {
        throw std::invalid_argument("the marked token tops its column");
    }
    return read;
}
