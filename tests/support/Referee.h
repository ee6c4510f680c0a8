// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BoardPicture.h"

#include <QList>
#include <QPoint>
#include <QStringList>

#include <array>

// A referee of its own, apart from the program's rules, over boards written as pictures
// (BoardPicture.h).

// The player whose token is in a cell (column, row): 0 when empty, -1 for a '?'.
int PlayerAt(const QStringList &picture, QPoint cell);
void PutToken(QStringList &picture, QPoint cell, int player);
int TokensOf(const QStringList &picture, int player);
// The lowest empty row of a column, -1 when it is full.
int LandingRow(const QStringList &picture, int column);

struct LineOfFour
{
    int Player;
    std::array<QPoint, 4> Cells;
};

// Every run of four cells of one player, across, down or diagonally, found by scanning the
// whole board.
QList<LineOfFour> LinesOfFour(const QStringList &picture);

// The cells of some lines as a picture of marks: '#' for a cell of a line, '.' for another.
QStringList CellsOfLines(const QList<LineOfFour> &lines);

// What the end-of-game box says.
QString WinnerMessage(const QString &name);
QString DrawMessage();
