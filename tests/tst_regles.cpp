// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of the game, played through the board's own calls.

#include "BoardPicture.h"
#include "MessageBoxWatcher.h"
#include "ShownBoard.h"

#include <QTest>

#include <stdexcept>

using Picture = QStringList;

class TestRegles : public QObject
{
    Q_OBJECT

private slots:
    void landingRow_data();
    void landingRow();
    void fullColumnIsRefused();
    void endOfGame_data();
    void endOfGame();
    void winnerIsAnnouncedByName_data();
    void winnerIsAnnouncedByName();
    void fullBoardIsADraw();
    void turnAlternates_data();
    void turnAlternates();
    void newGameReplacesTheRunningOne();
    void emptyNameKeepsThePreviousOne();
    void outOfRangeIndicesAreRefused();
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
    ShownBoard board;
    LayPicture(board.Plateau, picture);
    QCOMPARE(board.Plateau.LigneLibre(3), row);
}

void TestRegles::fullColumnIsRefused()
{
    ShownBoard board;
    const Picture full {"O......", "X......", "O......", "X......", "O......", "X......"};
    LayPicture(board.Plateau, full);
    board.Plateau.SetColonne(0);
    MessageBoxWatcher watcher;

    board.Plateau.JouerCoup();

    QCOMPARE(PictureOf(board.Plateau), full);
    QCOMPARE(board.Plateau.JoueurCourant(), 1);
    QCOMPARE(board.Plateau.Joueur(1).PionsRestants(), 18);
    QVERIFY(board.runtime.Pauses.empty());
    QVERIFY(watcher.Messages.isEmpty());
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
    row("diagonal, new token inside", {".......", ".......", "...X...", "..xO...", ".XOO...", "XOOO..."}, 1);
    row("five in a line", {".......", ".......", ".......", ".......", ".......", "XXxXXOO"}, 1);
    row("seven in a line", {".......", ".......", ".......", ".......", "OOO.OOO", "XXXxXXX"}, 1);
    row("gap between", {".......", ".......", ".......", ".......", ".......", "XXX.x.O"}, 0);
    row("opponent between", {".......", ".......", ".......", ".......", ".......", "XXXOx.O"}, 0);
    row("line ending at the left edge", {".......", ".......", ".......", ".......", ".......", "xXXXOOO"}, 1);
    row("line ending at the right edge", {".......", ".......", ".......", ".......", "O......", "OOOXXXx"}, 1);
    row("vertical line reaching the top", {"..o....", "..O....", "..O....", "..O....", "..X.X..", "..XXXO."}, 2);
    row("42nd token completes a line", {"XOoXOOO", "OXOXOXX", "XXOXXOX", "XXOOXOX", "XOXXOOO", "OOXOOXX"}, 2);
    row("41st token, one left to play", {".XXOOoX", "XOOXXXO", "OOOXOXO", "XXOXOOO", "XOXOXXX", "XXOOXOX"}, 0);
    row("42nd token fills the board", {"OXXOOoX", "XOOXXXO", "OOOXOXO", "XXOXOOO", "XOXOXXX", "XXOOXOX"}, -1);
    // clang-format on
}

// The player to move has just dropped the marked token.
void TestRegles::endOfGame()
{
    QFETCH(Picture, picture);
    QFETCH(int, result);
    ShownBoard board;
    const MarkedToken last = LayPicture(board.Plateau, picture);
    QVERIFY(board.Plateau.Joueur(last.Joueur).Jouer(last.Position.x()));
    QCOMPARE(board.Plateau.DernierCoup(), last.Position);
    QCOMPARE(board.Plateau.TesterFin(), result);
}

void TestRegles::winnerIsAnnouncedByName_data()
{
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<QString>("nom1");
    QTest::addColumn<QString>("nom2");
    QTest::addColumn<QString>("message");
    const Picture winForO {".......", ".......", ".......", ".......", "XXX....", "OOOo..."};
    const Picture winForX {".......", ".......", ".......", ".......", "OOO....", "XXXx..."};
    QTest::newRow("default name") << winForO << "Joueur 1"
                                  << "Joueur 2"
                                  << "Joueur 2\r\nis the winner !";
    QTest::newRow("name never set") << winForX << ""
                                    << "Bob"
                                    << "\r\nis the winner !";
}

// The game is over before the message shows: nobody is to move while the box is open.
void TestRegles::winnerIsAnnouncedByName()
{
    QFETCH(Picture, picture);
    QFETCH(QString, nom1);
    QFETCH(QString, nom2);
    QFETCH(QString, message);
    ShownBoard board;
    const MarkedToken last = LayPicture(board.Plateau, picture, nom1, nom2);
    board.Plateau.SetColonne(last.Position.x());
    MessageBoxWatcher watcher;
    int joueurPendantMessage = -1;
    watcher.WhileOpen
            = [&](QMessageBox &) { joueurPendantMessage = board.Plateau.JoueurCourant(); };

    board.Plateau.JouerCoup();

    QCOMPARE(watcher.Messages.size(), 1);
    QCOMPARE(watcher.Messages[0].Text, message);
    QCOMPARE(joueurPendantMessage, 0);
    QCOMPARE(board.Plateau.JoueurCourant(), 0);
}

void TestRegles::fullBoardIsADraw()
{
    ShownBoard board;
    const MarkedToken last = LayPicture(
            board.Plateau, {"OXXOOoX", "XOOXXXO", "OOOXOXO", "XXOXOOO", "XOXOXXX", "XXOOXOX"});
    board.Plateau.SetColonne(last.Position.x());
    MessageBoxWatcher watcher;

    board.Plateau.JouerCoup();

    QCOMPARE(watcher.Messages.size(), 1);
    QCOMPARE(watcher.Messages[0].Text, QStringLiteral("PARTIE NULLE !"));
    QCOMPARE(board.Plateau.JoueurCourant(), 0);
    QCOMPARE(board.Plateau.Case(5, 0), 2);
}

void TestRegles::turnAlternates_data()
{
    QTest::addColumn<int>("premier");
    QTest::newRow("player 1 first") << 1;
    QTest::newRow("player 2 first") << 2;
}

void TestRegles::turnAlternates()
{
    QFETCH(int, premier);
    ShownBoard board;
    board.Plateau.NouvellePartie(QStringLiteral("A"), QStringLiteral("B"), premier);
    int joueur = premier;
    for (int coup = 0; coup < 10; ++coup) {
        const int colonne = coup % TPlateau::Colonnes;
        board.Plateau.SetColonne(colonne);
        board.Plateau.JouerCoup();
        QCOMPARE(board.Plateau.Case(colonne, TPlateau::Lignes - 1 - coup / TPlateau::Colonnes),
                 joueur);
        joueur = 3 - joueur;
        QCOMPARE(board.Plateau.JoueurCourant(), joueur);
    }
    QCOMPARE(board.Plateau.Joueur(premier).PionsRestants(), 16);
    QCOMPARE(board.Plateau.Joueur(3 - premier).PionsRestants(), 16);
}

void TestRegles::newGameReplacesTheRunningOne()
{
    ShownBoard board;
    LayPicture(board.Plateau, {".......", ".......", ".......", ".......", "..O....", "XXO...."});
    board.Plateau.SetColonne(5);
    board.Plateau.JouerCoup();
    const QPoint dernierCoup = board.Plateau.DernierCoup();

    board.Plateau.NouvellePartie(QStringLiteral("A"), QStringLiteral("B"), 2);

    QCOMPARE(PictureOf(board.Plateau), QStringList(6, QStringLiteral(".......")));
    QCOMPARE(board.Plateau.Joueur(1).PionsRestants(), 21);
    QCOMPARE(board.Plateau.Joueur(2).PionsRestants(), 21);
    QCOMPARE(board.Plateau.JoueurCourant(), 2);
    QCOMPARE(board.Plateau.Colonne(), 5);
    QCOMPARE(board.Plateau.DernierCoup(), dernierCoup);
}

void TestRegles::emptyNameKeepsThePreviousOne()
{
    ShownBoard board;
    board.Plateau.NouvellePartie(QStringLiteral("Ann"), QStringLiteral("Bob"), 1);
    board.Plateau.NouvellePartie(QString(), QStringLiteral("Carl"), 1);
    board.Plateau.Joueur(2).SetNom(QString());
    QCOMPARE(board.Plateau.Joueur(1).Nom(), QStringLiteral("Ann"));
    QCOMPARE(board.Plateau.Joueur(2).Nom(), QStringLiteral("Carl"));
}

// Nothing outside the board is ever read or written: a bad index raises an exception.
void TestRegles::outOfRangeIndicesAreRefused()
{
    ShownBoard board;
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, board.Plateau.Case(7, 0));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, board.Plateau.Case(0, -1));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, board.Plateau.LigneLibre(-1));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, board.Plateau.SetColonne(7));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, board.Plateau.Joueur(0));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, board.Plateau.Joueur(3));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, board.Plateau.AfficherPion(1, QPoint(7, 0)));
    // No game runs: nobody is to move.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, board.Plateau.JouerCoup());
    QCOMPARE(PictureOf(board.Plateau), QStringList(6, QStringLiteral(".......")));
}

QTEST_MAIN(TestRegles)
#include "tst_regles.moc"
