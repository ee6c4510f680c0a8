// SPDX-License-Identifier: GPL-3.0-or-later
// The words told to a player who does not see the board, over boards written as pictures,
// without widgets or a display.

#include "BoardPicture.h"

#include "words/Paroles.h"

#include <QTest>

using Picture = QStringList;

namespace {

// The lines through the marked token of a picture.
std::vector<Regles::TAlignement> LinesOf(const Picture &picture)
{
    // The mark is the picture's lower-case letter, and its position goes in as column then row,
    // both from 0, with row 0 at the top of the picture. In "across, from the left" it is {2, 5}:
    // third column, bottom row.
    const PictureCells cells = CellsOf(picture);
    return Regles::Alignements(cells.Cases, {cells.Mark.Position.x(), cells.Mark.Position.y()});
}

} // namespace

// Qt Test runs a slot once for each row built by the slot of the same name ending in _data, so the
// two names must stay paired and QFETCH must use the names and types given to addColumn.
class TestParoles : public QObject
{
    Q_OBJECT

private slots:
    void whereTheLinesLie_data();
    void whereTheLinesLie();
    void winningMoveTellsItsLine();
    void namesAreToldAsTyped();
    void cellsOfTheLineSaySo_data();
    void cellsOfTheLineSaySo();
    void dropRowTellsTheTokenAboutToDrop();
    void boardIsRead_data();
    void boardIsRead();
};

void TestParoles::whereTheLinesLie_data()
{
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<QString>("words");
    // The expected words are UTF-8 literals with accents, so they are converted explicitly with
    // fromUtf8.
    const auto row = [](const char *name, Picture picture, const char *words) {
        QTest::newRow(name) << picture << QString::fromUtf8(words);
    };
    // clang-format off
    row("down, from the bottom", {".......", ".......", "o......", "O......", "OX.....", "OXX...."},
        "Alignement : colonne 1, rangées 1 à 4.");
    // Rows are told from the bottom and columns from 1: the run fills picture columns 2 to 5 of
    // row 5, hence columns 3 to 6 of "rangée 1". The mark is at the left end here and at the right
    // end in the next case, so the search must look both ways.
    row("across, from the left", {".......", ".......", ".......", ".......", "OX.O...", "OOxXXX."},
        "Alignement : rangée 1, colonnes 3 à 6.");
    row("across, higher up", {".......", ".......", ".......", ".......", "..XXXx.", "OOXOOXO"},
        "Alignement : rangée 2, colonnes 3 à 6.");
    // A diagonal is told from its lower end, even when the last token, as here, is at the upper
    // one.
    row("diagonal up to the right", {".......", ".......", "....o..", "...OX..", "..OXX..", ".OXXO.."},
        "Alignement en diagonale, de la colonne 2, rangée 1, à la colonne 5, rangée 4.");
    // The lower end still comes first when it lies to the right, so the column numbers go down,
    // from 7 to 4.
    row("diagonal up to the left", {".......", ".......", "...X...", "...OX..", "...OOX.", "...XOOx"},
        "Alignement en diagonale, de la colonne 7, rangée 1, à la colonne 4, rangée 4.");
    // The marked token joins two runs of three. The result is one line of seven, not several
    // overlapping lines of four.
    row("seven across", {".......", ".......", ".......", ".......", "OOO.OOO", "XXXxXXX"},
        "Alignement : rangée 1, colonnes 1 à 7.");
    // The marked token belongs to both lines. The count opens the sentence, and the line across
    // comes before the one down.
    row("across and down", {".......", ".......", "XXXx...", "OOOX...", "XOOX...", "OXOXOO."},
        "Deux alignements : rangée 4, colonnes 1 à 4 ; colonne 4, rangées 1 à 4.");
    // This fixes the order of the parts: across, then the diagonal rising to the left, then the
    // one rising to the right. "Alignement" is not repeated before each part.
    row("across and both diagonals", {".......", ".......", "..X.X..", "OXXxX..", "OOXOX.O", "OXOOOXO"},
        "Trois alignements : rangée 3, colonnes 2 à 5 ; "
        "en diagonale, de la colonne 6, rangée 1, à la colonne 3, rangée 4 ; "
        "en diagonale, de la colonne 2, rangée 1, à la colonne 5, rangée 4.");
    // Three in a row on each side of a gap make no line, and no line gives an empty string rather
    // than a sentence.
    row("no line", {".......", ".......", ".......", ".......", ".......", "OOO.XXx"}, "");
    // clang-format on
}

void TestParoles::whereTheLinesLie()
{
    QFETCH(Picture, picture);
    QFETCH(QString, words);
    QCOMPARE(Paroles::OuSontLesAlignements(LinesOf(picture)), words);
}

void TestParoles::winningMoveTellsItsLine()
{
    // The marked cell {0, 2} is told as "colonne 1, rangée 4": the column is 0 + 1 and the row 6 -
    // 2. The move, the winner and the line come in that order in a single text.
    const Picture won {".......", ".......", "x......", "X......", "XO.....", "XOO...."};
    QCOMPARE(Paroles::CoupGagnant(Paroles::Qui(QStringLiteral("Ana"), 1), {0, 2}, LinesOf(won)),
             QStringLiteral("Ana (X) : colonne 1, rangée 4. Ana (X) gagne la partie. "
                            "Alignement : colonne 1, rangées 1 à 4."));
}

// A name may hold what looks like a place for a number.
void TestParoles::namesAreToldAsTyped()
{
    // Chained calls to QString::arg would take the %1 and %2 inside the name for places to fill,
    // so the names have to be inserted in a way that leaves them alone.
    const QString mover = Paroles::Qui(QStringLiteral("%2 %1"), 2);
    // With an empty name the player is called by the token alone, without brackets: "X", not "
    // (X)".
    const QString next = Paroles::Qui(QString(), 1);
    QCOMPARE(mover, QStringLiteral("%2 %1 (O)"));
    QCOMPARE(Paroles::CoupEtTour(mover, {2, 5}, next),
             QStringLiteral("%2 %1 (O) : colonne 3, rangée 1. À X de jouer."));
    // Tour takes the column from 0, so 6 is told as "colonne 7".
    QCOMPARE(Paroles::Tour(mover, 6), QStringLiteral("À %2 %1 (O) de jouer, colonne 7."));
}

void TestParoles::cellsOfTheLineSaySo_data()
{
    QTest::addColumn<int>("ligne");
    QTest::addColumn<int>("pion");
    QTest::addColumn<bool>("won");
    QTest::addColumn<QString>("name");
    // ligne counts from 0 at the top, whereas the spoken row counts from 1 at the bottom: 5 gives
    // r1 and 0 gives r6. A pion of 1 is X, 2 is O and 0 is an empty cell.
    QTest::newRow("won") << 5 << 1 << true << QStringLiteral("X c1 r1, gagnant");
    QTest::newRow("not won") << 5 << 2 << false << QStringLiteral("O c1 r1");
    QTest::newRow("empty, top row") << 0 << 0 << false << QStringLiteral("vide c1 r6");
}

void TestParoles::cellsOfTheLineSaySo()
{
    QFETCH(int, ligne);
    QFETCH(int, pion);
    QFETCH(bool, won);
    QFETCH(QString, name);
    QCOMPARE(Paroles::NomDeCase({0, ligne}, pion, won), name);
}

// Above the board, a column's cell tells the token about to be dropped there.
void TestParoles::dropRowTellsTheTokenAboutToDrop()
{
    // A token of 0 means that none is about to drop, and then the column is told alone.
    QCOMPARE(Paroles::NomDeLacher(0, 2), QStringLiteral("colonne 1 : O à lâcher"));
    QCOMPARE(Paroles::NomDeLacher(6, 0), QStringLiteral("colonne 7"));
}

void TestParoles::boardIsRead_data()
{
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<QString>("column1");
    QTest::addColumn<QString>("row1");
    QTest::addColumn<QString>("board");
    // clang-format off
    QTest::newRow("empty") << Picture {".......", ".......", ".......", ".......", ".......", "......."}
        << QStringLiteral("Colonne 1 : vide ; 6 cases libres.") << QStringLiteral("Rangée 1 : . . . . . . .")
        << QStringLiteral("Plateau vide.");
    // A column is read from the bottom up, so the X of the lowest row comes before the O. The
    // empty rows on top are summed up in one range instead of being spelled out.
    QTest::newRow("two rows") << Picture {".......", ".......", ".......", ".......", "O......", "X..x..."}
        << QStringLiteral("Colonne 1 : X, O ; 4 cases libres.") << QStringLiteral("Rangée 1 : X . . X . . .")
        << QStringLiteral("Rangée 1 : X . . X . . . ; Rangée 2 : O . . . . . . ; rangées 3 à 6 vides.");
    // With no cell left the column ends in "pleine" instead of a count, and the board has no
    // closing part about empty rows.
    QTest::newRow("full column") << Picture {"O......", "X......", "O......", "X......", "O......", "X......"}
        << QStringLiteral("Colonne 1 : X, O, X, O, X, O ; pleine.") << QStringLiteral("Rangée 1 : X . . . . . .")
        << QStringLiteral("Rangée 1 : X . . . . . . ; Rangée 2 : O . . . . . . ; Rangée 3 : X . . . . . . ; "
                          "Rangée 4 : O . . . . . . ; Rangée 5 : X . . . . . . ; Rangée 6 : O . . . . . .");
    // A single free cell and a single empty row take the singular: "1 case libre" and "rangée 6
    // vide".
    QTest::newRow("one cell left") << Picture {".......", "X......", "O......", "X......", "O......", "X......"}
        << QStringLiteral("Colonne 1 : X, O, X, O, X ; 1 case libre.") << QStringLiteral("Rangée 1 : X . . . . . .")
        << QStringLiteral("Rangée 1 : X . . . . . . ; Rangée 2 : O . . . . . . ; Rangée 3 : X . . . . . . ; "
                          "Rangée 4 : O . . . . . . ; Rangée 5 : X . . . . . . ; rangée 6 vide.");
    // clang-format on
}

void TestParoles::boardIsRead()
{
    QFETCH(Picture, picture);
    const Regles::TCases cells = CellsOf(picture).Cases;
    // Colonne takes its column from 0 but Rangee takes its row as it is told, from 1 at the
    // bottom. Both calls therefore ask for what is named "1". QTEST compares each result with the
    // named column of the current data row.
    QTEST(Paroles::Colonne(cells, 0), "column1");
    QTEST(Paroles::Rangee(cells, 1), "row1");
    QTEST(Paroles::Plateau(cells), "board");
}

// No application object is created, so the code under test must not come to depend on one.
QTEST_APPLESS_MAIN(TestParoles)
#include "tst_paroles.moc"
