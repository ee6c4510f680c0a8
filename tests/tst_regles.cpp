// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of the game over boards written as pictures, without widgets or a display.

#include "BoardPicture.h"

#include "rules/Regles.h"

#include <QRegularExpression>
#include <QTest>

#include <stdexcept>

using Picture = QStringList;

class TestRegles : public QObject
{
    Q_OBJECT

private slots:
    void landingRow_data();
    void landingRow();
    void endOfGame_data();
    void endOfGame();
    void turnAlternates();
    void outOfRangeColumnsAreRefused();
};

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
    QTest::newRow("five tokens") << Picture {".......", "...X...", "...O...",
                                             "...X...", "...O...", "...X..."}
                                 << 0;
    QTest::newRow("full column") << Picture {"...O...", "...X...", "...O...",
                                             "...X...", "...O...", "...X..."}
                                 << -1;
    QTest::newRow("neighbours full")
            << Picture {"..O.X..", "..X.O..", "..O.X..", "..X.O..", "..O.X..", "..XOO.."} << 4;
}

void TestRegles::landingRow()
{
    QFETCH(Picture, picture);
    QFETCH(int, row);
    QCOMPARE(Regles::LigneLibre(CellsOf(picture).Cases, 3), row);
}

void TestRegles::endOfGame_data()
{
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<int>("result");
    const auto row = [](const char *name, Picture picture, int result) {
        QTest::newRow(name) << picture << result;
    };
    // clang-format off
    row("horizontal, new token at the end", {".......", ".......", ".......", ".......", ".......", "OOO.XXx"}, 0);
    row("horizontal four", {".......", ".......", ".......", ".......", ".......", "OOOXXXx"}, 1);
    row("horizontal, between the opponent's", {".......", ".......", ".......", ".......", ".......", "XXoXOOO"}, 0);
    row("horizontal, new token inside", {".......", ".......", ".......", ".......", ".......", "OXXxXOO"}, 1);
    row("vertical four", {".......", ".......", "..o....", "..O....", "..O.X..", "..OXXX."}, 2);
    row("vertical three", {".......", ".......", ".......", "..o....", "..O.X..", "..OXX.."}, 0);
    row("diagonal down to the right", {".......", ".......", "x......", "OX.....", "OOX....", "XOOX..."}, 1);
    row("diagonal up to the right", {".......", ".......", "...o...", "..OX...", ".OXX...", "OXXX..."}, 2);
    row("diagonal up to the right from the new token", {".......", ".......", "...X...", "..XO...", ".XOO...", "xOOO..."}, 1);
    row("diagonal up to the left from the new token", {".......", ".......", "...X...", "...OX..", "...OOX.", "...OOOx"}, 1);
    row("diagonal, new token inside", {".......", ".......", "...X...", "..xO...", ".XOO...", "XOOO..."}, 1);
    row("five in a line", {".......", ".......", ".......", ".......", ".......", "XXxXXOO"}, 1);
    row("seven in a line", {".......", ".......", ".......", ".......", "OOO.OOO", "XXXxXXX"}, 1);
    row("gap between", {".......", ".......", ".......", ".......", ".......", "XXX.x.O"}, 0);
    row("opponent between", {".......", ".......", ".......", ".......", ".......", "XXXOx.O"}, 0);
    row("line ending at the left edge", {".......", ".......", ".......", ".......", ".......", "xXXXOOO"}, 1);
    row("line ending at the right edge", {".......", ".......", ".......", ".......", "O......", "OOOXXXx"}, 1);
    row("horizontal in the top row", {"xXXX...", "OOOX...", "XXXO...", "OOOX...", "XXXO...", "OOOX..."}, 1);
    row("diagonal up to the top row, new token at its foot", {"...X...", "..XO...", ".XOO...", "xOOO...", "XOXX...", "XOOX..."}, 1);
    row("vertical line reaching the top", {"..o....", "..O....", "..O....", "..O....", "..X.X..", "..XXXO."}, 2);
    row("42nd token completes a line", {"XOoXOOO", "OXOXOXX", "XXOXXOX", "XXOOXOX", "XOXXOOO", "OOXOOXX"}, 2);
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
    const int tokens
            = int(picture.join(QString()).count(QRegularExpression(QStringLiteral("[XOxo]"))));
    const QPoint last = cells.Mark.Position;
    QCOMPARE(Regles::TesterFin(cells.Cases, {last.x(), last.y()}, cells.Mark.Joueur,
                               Regles::Colonnes * Regles::Lignes - tokens),
             result);
}

void TestRegles::turnAlternates()
{
    QCOMPARE(Regles::JoueurSuivant(1), 2);
    QCOMPARE(Regles::JoueurSuivant(2), 1);
}

// Nothing outside the board is ever read: a bad column raises an exception.
void TestRegles::outOfRangeColumnsAreRefused()
{
    const Regles::TCases empty {};
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, Regles::LigneLibre(empty, -1));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, Regles::LigneLibre(empty, Regles::Colonnes));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, Regles::TesterFin(empty, {7, 0}, 1, 0));
}

QTEST_APPLESS_MAIN(TestRegles)
#include "tst_regles.moc"
