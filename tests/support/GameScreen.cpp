// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameScreen.h"

#include "Referee.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QScreen>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

// Turns a shot of the game's window into tokens, marks and texts, and tells how they differ from
// what a test expects. ReadGrid classifies the cells through ReadCell, and Mismatch and
// FallMismatch hold the resulting Grid against a Board. Since the grid has the drop row on top,
// board row r is found at grid row r + 1. Texts are checked the other way round: DrawnText draws
// the expected one, and Difference or BestMatch measures how far the shot is from it.
QStringList PictureOf(const Board &board)
{
    QStringList picture;
    for (int row = 0; row < Rows; ++row) {
        QString line;
        for (int column = 0; column < Columns; ++column) {
            line += QLatin1Char(Letter(board[column][row]));
        }
        picture.append(line);
    }
    return picture;
}

QRect CellRect(int column, int gridRow)
{
    return {GridClient + QPoint(column * ColumnPitch, gridRow * RowPitch), CellSize};
}

QPoint OverColumn(int column)
{
    // Grid row 3 is board row 2, the third from the top.
    return CellRect(column, 3).center();
}

Token ReadCell(const QImage &image, int column, int gridRow)
{
    const QRect cell = CellRect(column, gridRow);
    const bool marked = IsMarked(image, column, gridRow);
    // The mark is tested first because it replaces the cell's usual background, and with it the
    // colour that counts as empty.
    const QRgb background = marked ? MarkColour : gridRow == 0 ? DropRowColour : CellColour;
    if (PixelsOtherThan(image, cell, background) == 0) {
        return Token::None;
    }
    // The token is dark on a plain cell but light on a marked one, so the test for ink turns round
    // with the mark.
    const auto isInk = [marked](QRgb pixel) { return marked ? IsLight(pixel) : IsDark(pixel); };
    const QRect ink = InkBox(image, cell, isInk);
    // Ink under 12 pixels in either direction is too small for its middle to tell an X from an O.
    if (ink.width() < 12 || ink.height() < 12) {
        return Token::Unreadable;
    }
    const QPoint middle = ink.center();
    // Nine pixels about the centre are counted. Five or more make an X and none an O; one to four
    // fit neither shape and are reported as unreadable rather than guessed.
    int inkInMiddle = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            inkInMiddle += isInk(image.pixel(middle + QPoint(dx, dy))) ? 1 : 0;
        }
    }
    if (inkInMiddle >= 5) {
        return Token::X;
    }
    return inkInMiddle == 0 ? Token::O : Token::Unreadable;
}

bool IsMarked(const QImage &image, int column, int gridRow)
{
    const QRect cell = CellRect(column, gridRow);
    // The alpha byte is forced to 255 because MarkColour carries it, whatever the shot holds
    // there. Two opposite corners must both match.
    return (image.pixel(cell.topLeft()) | 0xff000000u) == MarkColour
            && (image.pixel(cell.bottomRight()) | 0xff000000u) == MarkColour;
}

Grid ReadGrid(const QImage &image)
{
    Grid grid {};
    for (int column = 0; column < Columns; ++column) {
        for (int row = 0; row <= Rows; ++row) {
            grid[column][row] = ReadCell(image, column, row);
        }
    }
    return grid;
}

QString Describe(const Grid &grid)
{
    QStringList lines;
    for (int row = 0; row <= Rows; ++row) {
        QString line = row == 0 ? QStringLiteral("drop row: ")
                                : QStringLiteral("   row %1: ").arg(row - 1);
        for (int column = 0; column < Columns; ++column) {
            line += QLatin1Char(Letter(grid[column][row]));
            line += QLatin1Char(' ');
        }
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

Marks NoMarks()
{
    return Marks(Rows, QString(Columns, QLatin1Char('.')));
}

Marks ReadMarks(const QImage &image)
{
    Marks marks = NoMarks();
    for (int column = 0; column < Columns; ++column) {
        for (int row = 0; row < Rows; ++row) {
            // The drop row is skipped: board row 0 is read from grid row 1.
            if (IsMarked(image, column, row + 1)) {
                marks[row][column] = QLatin1Char('#');
            }
        }
    }
    return marks;
}

Marks MarksOfTheLines(const Board &board)
{
    return CellsOfLines(LinesOfFour(PictureOf(board)));
}

QString MarksMismatch(const QImage &image, const Marks &expected, const QRect &hidden)
{
    const Marks shown = ReadMarks(image);
    QStringList wrong;
    for (int column = 0; column < Columns; ++column) {
        for (int row = 0; row < Rows; ++row) {
            // With the default, null rectangle nothing intersects, so the whole board is compared.
            if (shown[row][column] != expected[row][column]
                && !hidden.intersects(CellRect(column, row + 1))) {
                wrong.append(QStringLiteral("column %1, row %2 %3")
                                     .arg(column)
                                     .arg(row)
                                     .arg(shown[row][column] == u'#'
                                                  ? QStringLiteral("marked")
                                                  : QStringLiteral("not marked")));
            }
        }
    }
    if (wrong.isEmpty()) {
        return {};
    }
    return QStringLiteral("unexpected marks: %1\n%2")
            .arg(wrong.join(QStringLiteral(", ")), shown.join(u'\n'));
}

DropRow EmptyDropRow()
{
    // The default column, NoColumn, equals no real column, so Mismatch then wants the whole drop
    // row empty.
    return {};
}

DropRow Showing(int column, Token token)
{
    return {column, {token}};
}

DropRow Blinking(int column, Token token)
{
    return {column, {token, Token::None}};
}

DropRow Hovering(QList<Token> tokens)
{
    // Token::None is added because the columns the token is not over are empty, and with AnyColumn
    // they are all checked against this one list.
    tokens.append(Token::None);
    return {AnyColumn, tokens};
}

QString Mismatch(const Grid &grid, const Board &board, const DropRow &drop, int skipColumn)
{
    QStringList wrong;
    int shownInDropRow = 0;
    for (int column = 0; column < Columns; ++column) {
        const Token shown = grid[column][0];
        shownInDropRow += shown != Token::None ? 1 : 0;
        // The named column, or any column under AnyColumn, may show one of the listed tokens.
        // Elsewhere the cell must be empty, except in the skipped column, where anything goes.
        const bool expected = column == drop.column || drop.column == AnyColumn
                ? drop.tokens.contains(shown)
                : shown == Token::None || column == skipColumn;
        if (!expected) {
            wrong.append(QStringLiteral("drop row, column %1 (%2)")
                                 .arg(column)
                                 .arg(QLatin1Char(Letter(shown))));
        }
        // The skipped column never enters this loop, so its board cells are not compared.
        for (int row = 0; row < Rows && column != skipColumn; ++row) {
            if (grid[column][row + 1] != board[column][row]) {
                wrong.append(QStringLiteral("column %1, row %2 (%3 instead of %4)")
                                     .arg(column)
                                     .arg(row)
                                     .arg(QLatin1Char(Letter(grid[column][row + 1])))
                                     .arg(QLatin1Char(Letter(board[column][row]))));
            }
        }
    }
    // Under AnyColumn the cells are judged one by one, and two tokens in different columns would
    // both pass. The count catches them.
    if (drop.column == AnyColumn && shownInDropRow > 1) {
        wrong.append(QStringLiteral("%1 tokens in the drop row").arg(shownInDropRow));
    }
    if (wrong.isEmpty()) {
        return {};
    }
    return QStringLiteral("unexpected: %1\n%2")
            .arg(wrong.join(QStringLiteral(", ")), Describe(grid));
}

QString FallMismatch(const Grid &grid, const Board &board, int column, int landing, Token token,
                     Token next)
{
    QStringList wrong;
    int falling = 0;
    for (int gridRow = 0; gridRow <= Rows; ++gridRow) {
        const Token shown = grid[column][gridRow];
        const int row = gridRow - 1;
        // With a landing row of 3, rows 4 and 5 must match the board, while the drop row and rows
        // 0 to 3 are searched for the falling token. The drop row is row -1, so for a landing row
        // of 0 or more it never reaches the board lookup.
        if (row > landing) {
            if (shown != board[column][row]) {
                wrong.append(
                        QStringLiteral("row %1 (%2)").arg(row).arg(QLatin1Char(Letter(shown))));
            }
        } else if (shown == token) {
            ++falling;
        } else if (shown != Token::None && !(gridRow == 0 && shown == next)) {
            wrong.append(QStringLiteral("%1 (%2)")
                                 .arg(row < 0 ? QStringLiteral("drop row")
                                              : QStringLiteral("row %1").arg(row))
                                 .arg(QLatin1Char(Letter(shown))));
        }
    }
    // Finding no falling token is accepted; only a second one is wrong.
    if (falling > 1) {
        wrong.append(QStringLiteral("%1 falling tokens").arg(falling));
    }
    if (wrong.isEmpty()) {
        return {};
    }
    return QStringLiteral("unexpected in column %1: %2\n%3")
            .arg(column)
            .arg(wrong.join(QStringLiteral(", ")), Describe(grid));
}

// The colour must have an alpha of 255, as pixels are compared with theirs forced to that. The
// rectangle must lie inside the image.
int PixelsOtherThan(const QImage &image, const QRect &rect, QRgb colour)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            count += (image.pixel(x, y) | 0xff000000u) != colour ? 1 : 0;
        }
    }
    return count;
}

QRgb CommonColour(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y) | 0xff000000u];
        }
    }
    QRgb common = 0;
    // Starting below zero lets the first colour win at once. An image without pixels gives 0, and
    // a tie goes to whichever colour the hash yields first.
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            common = it.key();
            most = it.value();
        }
    }
    return common;
}

QImage Ink(const QImage &image, QRgb background)
{
    return image.copy(InkBox(image, image.rect(), [background](QRgb pixel) {
        return (pixel | 0xff000000u) != background;
    }));
}

QImage DrawnText(const QString &text, const QFont &font, QRgb background)
{
    // An inch is 0.0254 metres, so 96 dots per inch become 3780 dots per metre.
    const int dotsPerMeter
            = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch() / 0.0254);
    const auto canvas = [dotsPerMeter](QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    };
    // The metrics depend on the resolution of the device, and the final image cannot be sized
    // before the text is measured. A single pixel with the right resolution is enough for that.
    QImage probe = canvas(QSize(1, 1));
    const QFontMetrics metrics(font, &probe);
    // This leaves 20 pixels on each side for strokes that reach outside the measured box; Ink cuts
    // the spare margin off again.
    QImage image = canvas(metrics.boundingRect(text).size() + QSize(40, 40));
    image.fill(background);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // drawText takes the baseline, not the top, hence the ascent.
    painter.drawText(QPoint(20, 20 + metrics.ascent()), text);
    painter.end();
    return Ink(image, background);
}

namespace {

// The sum of the three channels' differences.
int ChannelDifference(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
            + std::abs(qBlue(a) - qBlue(b));
}

} // namespace

// The size of b sets the area compared, so a must be at least as large, and b must not be empty
// because the sum is divided by its area.
double Difference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            sum += ChannelDifference(a.pixel(x, y), b.pixel(x, y));
        }
    }
    return sum / (3.0 * b.width() * b.height());
}

QFont ControlFont()
{
    return vcl::SansSerif(11);
}

QString NameBoxMismatch(const QImage &window, const QRect &box, const QString &text)
{
    // Three pixels are taken off each side, or the frame would count as ink and widen the text's
    // box.
    const QImage inside = window.copy(box.adjusted(3, 3, -3, -3));
    const QRgb background = CommonColour(inside);
    const QImage shown = Ink(inside, background);
    const QImage expected = DrawnText(text, ControlFont(), background);
    // Sizes come first because Difference reads both images at the same coordinates. They also
    // catch a missing or added letter that changes the width.
    if (shown.size() != expected.size()) {
        return QStringLiteral("the text's ink is %1x%2 pixels, \"%3\" would be %4x%5")
                .arg(shown.width())
                .arg(shown.height())
                .arg(text)
                .arg(expected.width())
                .arg(expected.height());
    }
    const double difference = Difference(shown, expected);
    if (difference > SameText) {
        return QStringLiteral("the text differs from \"%1\" by %2").arg(text).arg(difference);
    }
    return {};
}

double BestMatch(const QImage &image, const QImage &picture)
{
    // The opaque pixels are gathered once, as the same list is used at each position tried below.
    QList<QPoint> opaque;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(picture.pixel(x, y)) == 255) {
                opaque.append(QPoint(x, y));
            }
        }
    }
    if (opaque.isEmpty()) {
        // 255 is the worst mean possible, so a picture with nothing to compare counts as not
        // found. One larger than the image gets the same result, since the loops below do not run.
        return 255;
    }
    double best = 255;
    // Each position where the picture fits whole is tried, at a cost of positions times opaque
    // pixels, so a smaller image is much quicker to search.
    for (int top = 0; top + picture.height() <= image.height(); ++top) {
        for (int left = 0; left + picture.width() <= image.width(); ++left) {
            double sum = 0;
            for (const QPoint &at : opaque) {
                sum += ChannelDifference(image.pixel(at + QPoint(left, top)), picture.pixel(at));
            }
            best = std::min(best, sum / (3.0 * opaque.size()));
        }
    }
    return best;
}
