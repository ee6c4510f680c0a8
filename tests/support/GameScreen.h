// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BoardPicture.h"
#include "Ink.h"

#include "ui/Disposition.h"
#include "vcl/Graphics.h"
#include "vcl/GridMetrics.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>

// The game's window as the screen shows it, read from a shot of its client area: the grid's
// cells and tokens, the texts of its controls.

// The board, in window coordinates: the grid's client area starts inside its edge and holds 7 by
// 7 cells. Grid row 0 is the drop row; grid rows 1..6 are board rows 0..5.
using Metrics = vcl::TGridMetrics;
inline constexpr int Columns = Metrics::ColCount;
inline constexpr int Rows = Metrics::RowCount - Metrics::FixedRows;
inline constexpr QPoint GridClient
        = Disposition::Grille.topLeft() + QPoint(Metrics::BorderWidth, Metrics::BorderWidth);
inline constexpr int ColumnPitch = Metrics::ColPitch;
inline constexpr int RowPitch = Metrics::RowPitch;
inline constexpr QSize CellSize(Metrics::DefaultColWidth, Metrics::DefaultRowHeight);
inline constexpr QRgb DropRowColour = Emplacements::CouleurRangeeDeLacher | 0xff000000u;
inline constexpr QRgb CellColour = Emplacements::CouleurCases | 0xff000000u;
inline const QRgb LineColour = vcl::clBtnFace.rgb();
// The background of a cell of the winning line, whose token is drawn light.
inline const QRgb MarkColour = vcl::clHighlight.rgb();

// The controls on the right, in window coordinates.
inline constexpr QRect NewGameButton
        = Disposition::ButtonNouvellePartie.translated(Disposition::PanelGeneral.topLeft());
inline constexpr QRect NameBox1
        = Disposition::EditJoueur1.translated(Disposition::PanelGeneral.topLeft());
inline constexpr QRect NameBox2
        = Disposition::EditJoueur2.translated(Disposition::PanelGeneral.topLeft());

// What the grid shows: [column][grid row], grid row 0 being the drop row.
using Grid = std::array<std::array<Token, Rows + 1>, Columns>;
// What the board should hold: [column][board row].
using Board = std::array<std::array<Token, Rows>, Columns>;

// What the board should hold, as a picture.
QStringList PictureOf(const Board &board);

QRect CellRect(int column, int gridRow);

// The middle of a column, in the board's third row, in window coordinates.
QPoint OverColumn(int column);

// A token is black text on the cell's colour, or light text in a marked cell. Its ink's bounding
// box has ink in its middle for an X, where its strokes cross, and none for an O, around its hole.
Token ReadCell(const QImage &image, int column, int gridRow);

// Whether a cell shows the mark of the winning line: its corners, which no token reaches, in the
// mark's colour.
bool IsMarked(const QImage &image, int column, int gridRow);

Grid ReadGrid(const QImage &image);

// The grid as text, the drop row first: ". . X . . . ." and so on.
QString Describe(const Grid &grid);

// The board's cells marked as the winning line's: a picture of six rows from the top, '#' for a
// marked cell and '.' for another.
using Marks = QStringList;
Marks NoMarks();
Marks ReadMarks(const QImage &image);
// The cells of the lines of four a board holds, as the program should mark them after its last
// move.
Marks MarksOfTheLines(const Board &board);
// Why the board does not mark exactly these cells; a cell that lies under `hidden` (in window
// coordinates, a box over the board) may show either way. Empty when it does.
QString MarksMismatch(const QImage &image, const Marks &expected, const QRect &hidden = {});

// What the drop row may show: every cell empty but one column's, where one of some tokens
// shows (Token::None among them when the cell may be empty). With AnyColumn, that column may be
// any one.
inline constexpr int NoColumn = -1;
inline constexpr int AnyColumn = -2;

struct DropRow
{
    int column = NoColumn;
    QList<Token> tokens;
};

DropRow EmptyDropRow();

// A token shown above one column.
DropRow Showing(int column, Token token);

// A token blinking above one column: shown or hidden.
DropRow Blinking(int column, Token token);

// A token blinking above whichever column it is moving to, and nothing else.
DropRow Hovering(QList<Token> tokens);

// Why the grid does not show the board (but for one column, if told) and the drop row
// expected; empty when it does.
QString Mismatch(const Grid &grid, const Board &board, const DropRow &drop,
                 int skipColumn = NoColumn);

// Why one column does not show a token falling to its landing row: its cells below that row as
// on the board, and above them, the drop row included, at most one cell with the falling token
// (or, in the drop row, the next player's token once the fall is over). Empty when it does.
QString FallMismatch(const Grid &grid, const Board &board, int column, int landing, Token token,
                     Token next);

// Pixels of a rectangle that differ from one colour.
int PixelsOtherThan(const QImage &image, const QRect &rect, QRgb colour);

// The colour most pixels of an image have.
QRgb CommonColour(const QImage &image);

// The part of an image that differs from its background, cut to its bounding box.
QImage Ink(const QImage &image, QRgb background);

// Text as the program draws it: black, in a font, on a background, cut to its ink. The image
// has the screen's resolution, so that a font sized in points gets the same pixel size.
QImage DrawnText(const QString &text, const QFont &font, QRgb background);

// The mean difference per channel, 0 to 255, between two images of one size.
double Difference(const QImage &a, const QImage &b);

// Above this mean difference, two drawings of text are not the same text. The program's text and
// the test's drawing of it come out identical (0); a single letter changed gives 10 or more.
inline constexpr double SameText = 3.0;

// The font of the window's controls.
QFont ControlFont();

// Why a name box does not show exactly this text; empty when it does. Its inside is read
// without its frame; a caret (in a focused box) is ink too, so the box must not have the focus.
QString NameBoxMismatch(const QImage &window, const QRect &box, const QString &text);

// The smallest mean difference between a picture and any part of an image of its size. Only the
// picture's opaque pixels are compared, as transparent edges are blended with whatever lies under
// them on screen; a drawing of text is opaque throughout.
double BestMatch(const QImage &image, const QImage &picture);
