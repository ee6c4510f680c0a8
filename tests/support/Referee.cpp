// SPDX-License-Identifier: GPL-3.0-or-later
#include "Referee.h"

#include <algorithm>

namespace {
// Works on boards held as one string per row, indexed row first and then column, with row 0 on
// top. Cell reads go through PlayerAt, on which LandingRow and LinesOfFour are built, so an
// unreadable cell stays distinct from an empty one throughout. The board's size is taken from
// Regles, and no picture is checked against it.
constexpr int Columns = Regles::Colonnes;
constexpr int Rows = Regles::Lignes;
} // namespace

int PlayerAt(const QStringList &picture, QPoint cell)
{
    const QChar token = picture.at(cell.y()).at(cell.x());
    return token == QLatin1Char(Letter(Token::Unreadable)) ? -1 : PlayerOf(token);
}

void PutToken(QStringList &picture, QPoint cell, int player)
{
    picture[cell.y()][cell.x()] = LetterOf(player);
}

int TokensOf(const QStringList &picture, int player)
{
    int count = 0;
    for (const QString &line : picture) {
        count += static_cast<int>(line.count(LetterOf(player)));
    }
    return count;
}

int LandingRow(const QStringList &picture, int column)
{
    // The first empty cell from the bottom up is the answer; a '?' reads as -1, not 0, and so
    // counts as taken.
    for (int row = Rows - 1; row >= 0; --row) {
        if (PlayerAt(picture, QPoint(column, row)) == 0) {
            return row;
        }
    }
    return -1;
}

QList<LineOfFour> LinesOfFour(const QStringList &picture)
{
    // Four of the eight directions suffice, as the others would find the same lines from their far
    // end. A run of five gives two overlapping lines.
    static constexpr std::array<QPoint, 4> steps {{{1, 0}, {0, 1}, {1, 1}, {1, -1}}};
    QList<LineOfFour> lines;
    for (int col = 0; col < Columns; ++col) {
        for (int row = 0; row < Rows; ++row) {
            for (const QPoint step : steps) {
                LineOfFour line {PlayerAt(picture, QPoint(col, row)), {}};
                bool whole = line.Player > 0;
                for (int k = 0; k < 4 && whole; ++k) {
                    line.Cells[k] = QPoint(col, row) + k * step;
                    const QPoint cell = line.Cells[k];
                    // Bounds come before PlayerAt, which would otherwise index outside the
                    // picture.
                    whole = cell.x() >= 0 && cell.x() < Columns && cell.y() >= 0 && cell.y() < Rows
                            && PlayerAt(picture, cell) == line.Player;
                }
                if (whole) {
                    lines.append(line);
                }
            }
        }
    }
    return lines;
}

QString WinnerMessage(const QString &name)
{
    return name + QStringLiteral("\r\nis the winner !");
}

QStringList CellsOfLines(const QList<LineOfFour> &lines)
{
    QStringList marks(Rows, QString(Columns, QLatin1Char('.')));
    for (const LineOfFour &line : lines) {
        for (const QPoint cell : line.Cells) {
            marks[cell.y()][cell.x()] = QLatin1Char('#');
        }
    }
    return marks;
}

QString DrawMessage()
{
    return QStringLiteral("PARTIE NULLE !");
}
