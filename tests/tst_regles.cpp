// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of the game over boards written as pictures, without widgets or a display.

#include "BoardPicture.h"

#include "rules/Regles.h"

#include <QRegularExpression>
#include <QTest>

#include <stdexcept>

using Picture = QStringList;

// Each test function with a matching _data function runs once per row of that table, so a new case
// is usually just a new row. A row draws the board as strings, top row first, and CellsOf turns
// them into cells plus the marked last token, written in lower case. The results are then compared
// with a landing row, a game result or a picture of the winning cells. X stands for player 1 and O
// for player 2, and the tests share no state, so their order does not matter.
class TestRegles : public QObject
{
    Q_OBJECT

private slots:
    void landingRow_data();
    void landingRow();
    void endOfGame_data();
    void endOfGame();
    void winningLines_data();
    void winningLines();
    void turnAlternates();
    void outOfRangeColumnsAreRefused();
};

// Rows count from 0 at the top to 5 at the bottom, so a landing row gets smaller as the column
// fills.
void TestRegles::landingRow_data()
{
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<int>("row");
    // Column 3 of each picture.
    QTest::newRow("empty column") << Picture {".......", ".......", ".......",
                                              ".......", ".......", "......."}
                                  << 5;
    QTest::newRow("one token") << Picture {".......", ".......", ".......",
                                           ".......", ".......", "...X..."}
                               << 4;
    // Row 0 is a real place, the last free cell at the top, and must stay distinct from the -1 of
    // a full column.
    QTest::newRow("five tokens") << Picture {".......", "...X...", "...O...",
                                             "...X...", "...O...", "...X..."}
                                 << 0;
    QTest::newRow("full column") << Picture {"...O...", "...X...", "...O...",
                                             "...X...", "...O...", "...X..."}
                                 << -1;
    // Columns 2 and 4 are full while column 3 holds one token, so a search that strayed into a
    // neighbouring column would not give 4.
    QTest::newRow("neighbours full")
            << Picture {"..O.X..", "..X.O..", "..O.X..", "..X.O..", "..O.X..", "..XOO.."} << 4;
}

// The column is fixed at 3, so a picture added to the table must put the case it tests there.
void TestRegles::landingRow()
{
    QFETCH(Picture, picture);
    QFETCH(int, row);
    QCOMPARE(Regles::LigneLibre(CellsOf(picture).Cases, 3), row);
}

// The result is 1 or 2 for the winning player, 0 while the game goes on and -1 for a draw.
void TestRegles::endOfGame_data()
{
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<int>("result");
    // Taking a Picture parameter turns the braced strings of each call into the exact type
    // declared for the column, which the table needs.
    const auto row = [](const char *name, Picture picture, int result) {
        QTest::newRow(name) << picture << result;
    };
    // clang-format off
    row("horizontal, new token at the end", {".......", ".......", ".......", ".......", ".......", "OOO.XXx"}, 0);
    row("horizontal four", {".......", ".......", ".......", ".......", ".......", "OOOXXXx"}, 1);
    // The new token at column 2 has an X on both sides, so its own run is one long; the three O at
    // the right do not touch it.
    row("horizontal, between the opponent's", {".......", ".......", ".......", ".......", ".......", "XXoXOOO"}, 0);
    // Two X to the left, the new one and one to the right make four, so the count has to join both
    // directions.
    row("horizontal, new token inside", {".......", ".......", ".......", ".......", ".......", "OXXxXOO"}, 1);
    row("vertical four", {".......", ".......", "..o....", "..O....", "..O.X..", "..OXXX."}, 2);
    row("vertical three", {".......", ".......", ".......", "..o....", "..O.X..", "..OXX.."}, 0);
    row("diagonal down to the right", {".......", ".......", "x......", "OX.....", "OOX....", "XOOX..."}, 1);
    row("diagonal up to the right", {".......", ".......", "...o...", "..OX...", ".OXX...", "OXXX..."}, 2);
    row("diagonal up to the right from the new token", {".......", ".......", "...X...", "..XO...", ".XOO...", "xOOO..."}, 1);
    row("diagonal up to the left from the new token", {".......", ".......", "...X...", "...OX..", "...OOX.", "...OOOx"}, 1);
    row("diagonal, new token inside", {".......", ".......", "...X...", "..xO...", ".XOO...", "XOOO..."}, 1);
    // Two on each side plus the new token make five: a win takes at least four, not exactly four.
    row("five in a line", {".......", ".......", ".......", ".......", ".......", "XXxXXOO"}, 1);
    row("seven in a line", {".......", ".......", ".......", ".......", "OOO.OOO", "XXXxXXX"}, 1);
    // The row holds four X, but the empty cell at column 3 cuts the new one off from the other
    // three.
    row("gap between", {".......", ".......", ".......", ".......", ".......", "XXX.x.O"}, 0);
    row("opponent between", {".......", ".......", ".......", ".......", ".......", "XXXOx.O"}, 0);
    // The run starts in column 0, so counting to the left must stop at the edge.
    row("line ending at the left edge", {".......", ".......", ".......", ".......", ".......", "xXXXOOO"}, 1);
    row("line ending at the right edge", {".......", ".......", ".......", ".......", "O......", "OOOXXXx"}, 1);
    row("horizontal in the top row", {"xXXX...", "OOOX...", "XXXO...", "OOOX...", "XXXO...", "OOOX..."}, 1);
    row("diagonal up to the top row, new token at its foot", {"...X...", "..XO...", ".XOO...", "xOOO...", "XOXX...", "XOOX..."}, 1);
    row("vertical line reaching the top", {"..o....", "..O....", "..O....", "..O....", "..X.X..", "..XXXO."}, 2);
    // No token is left to play, yet the result is 2 and not -1: a completed line counts before a
    // full board. The line is column 2, rows 0 to 3.
    row("42nd token completes a line", {"XOoXOOO", "OXOXOXX", "XXOXXOX", "XXOOXOX", "XOXXOOO", "OOXOOXX"}, 2);
    // This is the board of the next row with column 0 still open at the top. One token is left, so
    // the result is 0; once that cell is filled, it is -1.
    row("41st token, one left to play", {".XXOOoX", "XOOXXXO", "OOOXOXO", "XXOXOOO", "XOXOXXX", "XXOOXOX"}, 0);
    row("42nd token fills the board", {"OXXOOoX", "XOOXXXO", "OOOXOXO", "XXOXOOO", "XOXOXXX", "XXOOXOX"}, -1);
    // clang-format on
}

// The player to move has just dropped the marked token; the tokens left to play are those the
// board has no room for.
void TestRegles::endOfGame()
{
    QFETCH(Picture, picture);
    QFETCH(int, result);
    const PictureCells cells = CellsOf(picture);
    // Both cases of the letters are counted, so the marked token is included. A picture with only
    // OOOXXXx in it has 7 tokens, which leaves 42 - 7 = 35 to play.
    const int tokens
            = int(picture.join(QString()).count(QRegularExpression(QStringLiteral("[XOxo]"))));
    const QPoint last = cells.Mark.Position;
    QCOMPARE(Regles::TesterFin(cells.Cases, {last.x(), last.y()}, cells.Mark.Joueur,
                               Regles::Colonnes * Regles::Lignes - tokens),
             result);
}

// The number of lines is given beside the marks because the marks alone cannot tell one long line
// from several overlapping ones.
void TestRegles::winningLines_data()
{
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<Picture>("marks");
    QTest::addColumn<int>("lines");
    const auto row = [](const char *name, Picture picture, Picture marks, int lines) {
        QTest::newRow(name) << picture << marks << lines;
    };
    const Picture none {".......", ".......", ".......", ".......", ".......", "......."};
    // clang-format off
    row("no line", {".......", ".......", ".......", ".......", ".......", "OOO.XXx"}, none, 0);
    row("across, along the bottom edge", {".......", ".......", ".......", ".......", ".......", "OOOxXXX"},
        {".......", ".......", ".......", ".......", ".......", "...####"}, 1);
    row("down, along the left edge", {".......", ".......", "o......", "O......", "OX.....", "OXX...."},
        {".......", ".......", "#......", "#......", "#......", "#......"}, 1);
    row("down, along the right edge, to the top", {"......o", "......O", "......O", "......O", "X.....X", "XX....X"},
        {"......#", "......#", "......#", "......#", ".......", "......."}, 1);
    row("across, along the top edge", {"XXXx...", "OOOX...", "XXXO...", "OOOX...", "XXXO...", "OOOX..."},
        {"####...", ".......", ".......", ".......", ".......", "......."}, 1);
    row("diagonal up to the right", {".......", ".......", "...o...", "..OX...", ".OXX...", "OXXX..."},
        {".......", ".......", "...#...", "..#....", ".#.....", "#......"}, 1);
    row("diagonal up to the left", {".......", ".......", "...X...", "...OX..", "...OOX.", "...OOOx"},
        {".......", ".......", "...#...", "....#..", ".....#.", "......#"}, 1);
    // The new token joins two pairs into five cells, which must come back as one line and not as
    // two overlapping fours.
    row("five, joining two shorter lines", {".......", ".......", ".......", ".......", "OO.OO..", "XXxXX.."},
        {".......", ".......", ".......", ".......", ".......", "#####.."}, 1);
    row("seven, joining two lines of three", {".......", ".......", ".......", ".......", "OOO.OOO", "XXXxXXX"},
        {".......", ".......", ".......", ".......", ".......", "#######"}, 1);
    row("a diagonal of five", {".......", "....X..", "...xO..", "..XXX..", ".XOOO.O", "XOXXOOO"},
        {".......", "....#..", "...#...", "..#....", ".#.....", "#......"}, 1);
    // The new token belongs to both lines, so two lines of four mark 4 + 4 - 1 = 7 cells.
    row("across and down at once", {".......", ".......", "XXXx...", "OOOX...", "XOOX...", "OXOXOO."},
        {".......", ".......", "####...", "...#...", "...#...", "...#..."}, 2);
    // Three lines of four share the new token at column 3, row 3, and so mark 3 × 3 + 1 = 10
    // cells. Straight down there is an O, so there is no fourth line.
    row("across and both diagonals at once", {".......", ".......", "..X.X..", "OXXxX..", "OOXOX.O", "OXOOOXO"},
        {".......", ".......", "..#.#..", ".####..", "..#.#..", ".#...#."}, 3);
    row("42nd token completes a line", {"XOoXOOO", "OXOXOXX", "XXOXXOX", "XXOOXOX", "XOXXOOO", "OOXOOXX"},
        {"..#....", "..#....", "..#....", "..#....", ".......", "......."}, 1);
    row("42nd token fills the board", {"OXXOOoX", "XOOXXXO", "OOOXOXO", "XXOXOOO", "XOXOXXX", "XXOOXOX"}, none, 0);
    // clang-format on
}

// Every line runs straight through the last token, from one end to the other, and together they
// cover the marked cells and no other.
void TestRegles::winningLines()
{
    QFETCH(Picture, picture);
    QFETCH(Picture, marks);
    QFETCH(int, lines);
    const PictureCells cells = CellsOf(picture);
    const QPoint last = cells.Mark.Position;
    const std::vector<Regles::TAlignement> found
            = Regles::Alignements(cells.Cases, {last.x(), last.y()});
    QCOMPARE(int(found.size()), lines);
    Picture covered(Regles::Lignes, QString(Regles::Colonnes, QLatin1Char('.')));
    for (const Regles::TAlignement &line : found) {
        // A failed check leaves the test function here, so the reads of line[0] and line[1] below
        // need no check of their own.
        QVERIFY(line.size() >= 4);
        // The step comes from the line's first two cells, so a line may be listed from either end:
        // a rising diagonal gives (1, -1) or (-1, 1).
        const int dx = line[1].X - line[0].X;
        const int dy = line[1].Y - line[0].Y;
        bool throughLast = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            QCOMPARE(line[i].X, line[0].X + int(i) * dx);
            QCOMPARE(line[i].Y, line[0].Y + int(i) * dy);
            QCOMPARE(cells.Cases.at(line[i].X).at(line[i].Y), cells.Mark.Joueur);
            throughLast = throughLast || (line[i].X == last.x() && line[i].Y == last.y());
            // The picture is indexed by row and then column, the reverse of the board's cells
            // above.
            covered[line[i].Y][line[i].X] = QLatin1Char('#');
        }
        QVERIFY(throughLast);
    }
    // Comparing whole pictures catches a line that stops short as well as one that runs too far.
    QCOMPARE(covered, marks);
}

void TestRegles::turnAlternates()
{
    QCOMPARE(Regles::JoueurSuivant(1), 2);
    QCOMPARE(Regles::JoueurSuivant(2), 1);
}

// Nothing outside the board is ever read: a bad column raises an exception.
void TestRegles::outOfRangeColumnsAreRefused()
{
    // The two columns tried are those just outside the valid range, one before the first and one
    // past the last.
    const Regles::TCases empty {};
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, Regles::LigneLibre(empty, -1));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, Regles::LigneLibre(empty, Regles::Colonnes));
    // Row 0 is valid, so only column 7 is at fault. With no tokens left to play, the call must
    // still throw rather than report a draw.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, Regles::TesterFin(empty, {7, 0}, 1, 0));
}

// This main creates no application object, which is enough for tests that only call functions on
// plain values.
QTEST_APPLESS_MAIN(TestRegles)
#include "tst_regles.moc"
