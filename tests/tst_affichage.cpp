// SPDX-License-Identifier: GPL-3.0-or-later
// How the board shows in the grid: token texts, clearing, the fall animation frame by frame and
// the grid's pixels.

#include "Ink.h"
#include "MessageBoxWatcher.h"
#include "PaintRecorder.h"
#include "PlateauPicture.h"
#include "ShownBoard.h"

#include "vcl/Dialogs.h"
#include "vcl/Graphics.h"

#include <QLabel>
#include <QPaintEvent>
#include <QTest>

#include <stdexcept>

using Picture = QStringList;

namespace {

// The grid column as the user sees it, from the drop row down: the texts of its seven cells.
QStringList ColumnOf(const vcl::TStringGrid &grid, int col)
{
    QStringList texts;
    for (int row = 0; row < vcl::TStringGrid::RowCount; ++row) {
        texts.append(grid.Cells(col, row));
    }
    return texts;
}

} // namespace

class TestAffichage : public QObject
{
    Q_OBJECT

private slots:
    void tokenTexts_data();
    void tokenTexts();
    void noCellSelectedOnceTheBoardExists();
    void newGameClearsEveryCell();
    void fall_data();
    void fall();
    void fallKeepsToItsSchedule();
    void fallCutShortIsTakenBackWhole_data();
    void fallCutShortIsTakenBackWhole();
    void gridGeometry();
    void messageBoxShowsPlainText();
    void completeGameInTheGrid();
};

void TestAffichage::tokenTexts_data()
{
    QTest::addColumn<int>("numero");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QPoint>("cell");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("X in the drop row") << 1 << QPoint(2, -1) << QPoint(2, 0) << " X"
                                       << QStringLiteral("colonne 3 : X à lâcher");
    QTest::newRow("O in the bottom row") << 2 << QPoint(0, 5) << QPoint(0, 6) << " O"
                                         << "O c1 r1";
    QTest::newRow("X in the top row") << 1 << QPoint(4, 0) << QPoint(4, 1) << " X"
                                      << "X c5 r6";
    QTest::newRow("0 clears") << 0 << QPoint(6, 0) << QPoint(6, 1) << ""
                              << "vide c7 r6";
    QTest::newRow("any other number clears") << 3 << QPoint(6, 0) << QPoint(6, 1) << ""
                                             << "vide c7 r6";
}

// Each board row, and the drop row above it, shows in its own row of the grid, whose cells are
// named by that row.
void TestAffichage::tokenTexts()
{
    QFETCH(int, numero);
    QFETCH(QPoint, position);
    QFETCH(QPoint, cell);
    QFETCH(QString, text);
    QFETCH(QString, name);
    ShownBoard board;
    board.Grille->SetCells(cell.x(), cell.y(), QStringLiteral(" O"));
    board.Plateau.AfficherPion(numero, position);
    QCOMPARE(board.Grille->Cells(cell.x(), cell.y()), text);
    QCOMPARE(board.Grille->AccessibleCellName(cell.x(), cell.y()), name);
}

void TestAffichage::noCellSelectedOnceTheBoardExists()
{
    vcl::TPanel panel;
    auto *grid = new vcl::TStringGrid(&panel);
    grid->resize(339, 290);
    const auto highlighted = [grid] {
        const QImage image = grid->grab().toImage();
        const QPoint centre = grid->CellRect(0, 1).center();
        return image.pixelColor(centre) == vcl::clHighlight;
    };
    QVERIFY(highlighted());

    TPlateau plateau(panel, *grid);

    QCOMPARE(grid->Selection(), (vcl::TGridRect {-1, -1, -1, -1}));
    QVERIFY(!highlighted());
}

void TestAffichage::newGameClearsEveryCell()
{
    ShownBoard board;
    LayPicture(board.Plateau, {".......", ".......", ".......", ".......", ".......", "XO....."});
    for (int col = 0; col < vcl::TStringGrid::ColCount; ++col) {
        for (int row = 0; row < vcl::TStringGrid::RowCount; ++row) {
            board.Grille->SetCells(col, row, QStringLiteral(" X"));
        }
    }
    board.Plateau.NouvellePartie(QStringLiteral("A"), QStringLiteral("B"), 1);
    for (int col = 0; col < vcl::TStringGrid::ColCount; ++col) {
        QCOMPARE(ColumnOf(*board.Grille, col), QStringList(vcl::TStringGrid::RowCount, QString()));
    }
}

void TestAffichage::fall_data()
{
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<QList<int>>("tokenRowAtEachPause");
    QTest::newRow("empty column") << Picture {".......", ".......", ".......",
                                              ".......", ".......", "......."}
                                  << QList<int> {0, 0, 1, 2, 3, 4, 5};
    QTest::newRow("one free cell")
            << Picture {".......", "O......", "X......", "O......", "X......", "O......"}
            << QList<int> {0, 0};
}

// At each pause the token stands one row lower, and that frame is already painted: the thread
// sleeps with it on screen.
void TestAffichage::fall()
{
    QFETCH(Picture, picture);
    QFETCH(QList<int>, tokenRowAtEachPause);
    ShownBoard board;
    LayPicture(board.Plateau, picture);
    board.Plateau.SetColonne(0);
    const QStringList before = ColumnOf(*board.Grille, 0);
    QCoreApplication::processEvents();
    PaintRecorder painted(*board.Grille);
    QList<int> tokenRows;
    board.Runtime.OnSleep = [&] {
        const QStringList column = ColumnOf(*board.Grille, 0);
        QList<int> changed;
        for (int row = 0; row < column.size(); ++row) {
            if (column[row] != before[row]) {
                changed.append(row);
            }
        }
        QCOMPARE(changed.size(), 1);
        const int row = changed.first();
        QCOMPARE(column[row], QStringLiteral(" X"));
        if (tokenRows.isEmpty() || tokenRows.last() != row) {
            QVERIFY(painted.Painted().contains(board.Grille->CellRect(0, row)));
            painted.Paints.clear();
        }
        tokenRows.append(row);
    };

    board.Plateau.JouerCoup();

    QCOMPARE(tokenRows, tokenRowAtEachPause);
    QCOMPARE(board.Runtime.Pauses, std::vector<int>(tokenRowAtEachPause.size(), 100));
    const int landing = int(tokenRowAtEachPause.size()) - 1;
    QCOMPARE(board.Grille->Cells(0, 0), QString());
    QCOMPARE(board.Grille->Cells(0, landing), QStringLiteral(" X"));
    QCOMPARE(board.Plateau.Case(0, landing - 1), 1);
}

// Painting a step takes time; the pauses shorten by as much, so the fall stays on its 100 ms
// schedule instead of drifting.
void TestAffichage::fallKeepsToItsSchedule()
{
    ShownBoard board;
    board.Plateau.NouvellePartie(QStringLiteral("A"), QStringLiteral("B"), 1);
    const std::chrono::milliseconds start = board.Runtime.MonotonicNow();
    board.Runtime.OnSleep = [&board] { board.Runtime.Advance(std::chrono::milliseconds(3)); };

    board.Plateau.JouerCoup();

    QCOMPARE(board.Runtime.Pauses, (std::vector<int> {100, 97, 97, 97, 97, 97, 97}));
    QCOMPARE(board.Runtime.MonotonicNow() - start, std::chrono::milliseconds(703));
}

void TestAffichage::fallCutShortIsTakenBackWhole_data()
{
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<int>("pausesLetThrough");
    const Picture empty {".......", ".......", ".......", ".......", ".......", "......."};
    const Picture oneFree {".......", "O......", "X......", "O......", "X......", "O......"};
    QTest::newRow("token in the drop row") << empty << 0;
    QTest::newRow("token in mid-fall") << empty << 3;
    QTest::newRow("token a row above its landing") << empty << 6;
    QTest::newRow("one free cell, token in the drop row") << oneFree << 0;
    QTest::newRow("one free cell, token above it") << oneFree << 1;
}

// A fault that cuts the fall short leaves no token anywhere in the column, the drop row
// included, where the hover token would otherwise stay behind when the pointer moves on: the
// board, the grid, the turn and the stock are as before the drop, and the next drop lands where
// this one would have.
void TestAffichage::fallCutShortIsTakenBackWhole()
{
    QFETCH(Picture, picture);
    QFETCH(int, pausesLetThrough);
    ShownBoard board;
    LayPicture(board.Plateau, picture);
    board.Plateau.SetColonne(0);
    const QStringList shownBefore = ColumnOf(*board.Grille, 0);
    const int left = board.Plateau.Joueur(1).PionsRestants();
    const int landing = board.Plateau.LigneLibre(0);
    int pauses = 0;
    board.Runtime.OnSleep = [&] {
        if (pauses++ == pausesLetThrough) {
            throw std::runtime_error("Pause interrupted");
        }
    };

    QVERIFY_THROWS_EXCEPTION(std::runtime_error, board.Plateau.JouerCoup());

    QCOMPARE(ColumnOf(*board.Grille, 0), shownBefore);
    QCOMPARE(PictureOf(board.Plateau), picture);
    QCOMPARE(board.Plateau.JoueurCourant(), 1);
    QCOMPARE(board.Plateau.Joueur(1).PionsRestants(), left);
    board.Runtime.OnSleep = nullptr;
    board.Plateau.JouerCoup();
    QCOMPARE(board.Plateau.Case(0, landing), 1);
    QCOMPARE(board.Plateau.JoueurCourant(), 2);
}

// Cells 46 by 39 pixels drawn 48 and 41 apart inside a 2-pixel edge, the drop row one pale band,
// lines between the board cells only, text from near the cell's top-left corner.
void TestAffichage::gridGeometry()
{
    ShownBoard board;
    board.Grille->clearFocus();
    board.Plateau.AfficherPion(2, QPoint(3, 2));
    const QImage image = board.Grille->grab().toImage();
    const auto colour = [&image](int x, int y) { return image.pixelColor(x + 2, y + 2); };

    for (int x = 0; x < 335; ++x) {
        QCOMPARE(colour(x, 20), vcl::clInfoBk);
        QCOMPARE(colour(x, 40), vcl::clInfoBk);
    }
    for (int col = 0; col < 6; ++col) {
        const int left = col * 48;
        QCOMPARE(colour(left, 45), vcl::clWhite);
        QCOMPARE(colour(left + 45, 45), vcl::clWhite);
        QCOMPARE(colour(left + 46, 45), vcl::clBtnFace);
        QCOMPARE(colour(left + 47, 45), vcl::clBtnFace);
    }
    for (int row = 1; row < 7; ++row) {
        const int top = row * 41;
        QCOMPARE(colour(10, top), vcl::clWhite);
        QCOMPARE(colour(10, top + 38), vcl::clWhite);
        QCOMPARE(colour(10, top + 39), vcl::clBtnFace);
    }
    QCOMPARE(image.pixelColor(0, 0), vcl::clBtnShadow);
    QCOMPARE(image.pixelColor(1, 1), vcl::cl3DDkShadow);

    // The " O" of board cell (3, 2): the letter starts a blank's width past the 2-pixel margin.
    const QRect cell = board.Grille->CellRect(3, 3);
    const QRect ink
            = InkBox(image, cell, [](QRgb pixel) { return QColor(pixel).lightness() < 128; });
    const QFontMetrics metrics(board.Grille->font());
    const int letterStart = cell.left() + 2 + metrics.horizontalAdvance(QLatin1Char(' '));
    QVERIFY2(qAbs(ink.left() - letterStart) <= 3, qPrintable(QString::number(ink.left())));
    QVERIFY(ink.top() >= cell.top() + 2);
    QVERIFY(ink.top() <= cell.top() + 2 + metrics.ascent() - metrics.capHeight() + 2);
}

void TestAffichage::messageBoxShowsPlainText()
{
    MessageBoxWatcher watcher;
    QString labelText;
    Qt::TextFormat labelFormat = Qt::AutoText;
    watcher.WhileOpen = [&](QMessageBox &box) {
        auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        labelText = label->text();
        labelFormat = label->textFormat();
    };

    vcl::ShowMessage(QStringLiteral("<b>Eve</b>\r\nis the winner !"));

    QCOMPARE(watcher.Messages.size(), 1);
    QCOMPARE(watcher.Messages[0].Title, QStringLiteral("tst_affichage"));
    QCOMPARE(watcher.Messages[0].Icon, QMessageBox::NoIcon);
    QCOMPARE(labelText, QStringLiteral("<b>Eve</b>\r\nis the winner !"));
    QCOMPARE(labelFormat, Qt::PlainText);
}

// A whole game through the board's calls, as two players would play it in turn.
void TestAffichage::completeGameInTheGrid()
{
    ShownBoard board;
    MessageBoxWatcher watcher;
    board.Plateau.NouvellePartie(QStringLiteral("Ann"), QStringLiteral("Bob"), 2);
    for (const int colonne : {3, 4, 3, 4, 3, 4, 2, 4}) {
        board.Plateau.SetColonne(colonne);
        board.Plateau.JouerCoup();
    }
    const Picture expected {".......", ".......", "....X..", "...OX..", "...OX..", "..OOX.."};
    QCOMPARE(PictureOf(board.Plateau), expected);
    for (int row = 0; row < TPlateau::Lignes; ++row) {
        for (int col = 0; col < TPlateau::Colonnes; ++col) {
            const QString shown = board.Grille->Cells(col, row + 1).trimmed();
            QCOMPARE(shown.isEmpty() ? QStringLiteral(".") : shown, expected[row].mid(col, 1));
        }
    }
    QCOMPARE(watcher.Messages.size(), 1);
    QCOMPARE(watcher.Messages[0].Text, QStringLiteral("Ann\r\nis the winner !"));
    QCOMPARE(board.Plateau.JoueurCourant(), 0);
}

QTEST_MAIN(TestAffichage)
#include "tst_affichage.moc"
