// SPDX-License-Identifier: GPL-3.0-or-later
// The board and its players: moves played through the board's own calls, the end-of-game
// message, the turn and a new game.

#include "MessageBoxWatcher.h"
#include "PlateauPicture.h"
#include "ShownBoard.h"

#include <QTest>

#include <stdexcept>

using Picture = QStringList;

namespace {

// As many strings as the board has rows, each with one dot per column: the form in which
// MarksShown gives a grid without marks.
const Picture NoMarks(TPlateau::Lignes, QString(TPlateau::Colonnes, QLatin1Char('.')));

// The board after a win by the marked token of the picture, with its box dismissed; what the
// grid marked while the box was open comes back in marksWhileOpen.
void Win(ShownBoard &board, const Picture &picture, Picture *marksWhileOpen = nullptr)
{
    // The marked token is the move still to play: the other tokens are laid first, then its column
    // is chosen and JouerCoup drops it.
    const MarkedToken last = LayPicture(board.Plateau, picture);
    board.Plateau.SetColonne(last.Position.x());
    // The watcher has to exist, with WhileOpen set, before JouerCoup, because the box opens and is
    // dismissed during that call.
    MessageBoxWatcher watcher;
    watcher.WhileOpen = [&](QMessageBox &) {
        if (marksWhileOpen) {
            *marksWhileOpen = MarksShown(*board.Grille);
        }
    };
    board.Plateau.JouerCoup();
    // The end of a game shows exactly one box. A failing QCOMPARE returns from this helper alone:
    // the test is recorded as failed, but its caller carries on.
    QCOMPARE(watcher.Messages.size(), 1);
}

} // namespace

// Each test builds its own ShownBoard, so no game, name or mark carries over from one test or data
// row to the next.
class TestPlateau : public QObject
{
    Q_OBJECT

private slots:
    void fullColumnIsRefused();
    void winnerIsAnnouncedByName_data();
    void winnerIsAnnouncedByName();
    void winningLinesAreMarked_data();
    void winningLinesAreMarked();
    void newGameClearsTheMarks();
    void fullBoardIsADraw();
    void turnAlternates_data();
    void turnAlternates();
    void newGameReplacesTheRunningOne();
    void emptyNameKeepsThePreviousOne();
    void outOfRangeIndicesAreRefused();
};

void TestPlateau::fullColumnIsRefused()
{
    ShownBoard board;
    // Six tokens, three for each player, so it is player 1's turn again and 21 - 3 = 18 tokens are
    // left to them.
    const Picture full {"O......", "X......", "O......", "X......", "O......", "X......"};
    LayPicture(board.Plateau, full);
    board.Plateau.SetColonne(0);
    MessageBoxWatcher watcher;

    board.Plateau.JouerCoup();

    QCOMPARE(PictureOf(board.Plateau), full);
    // A refused move costs nothing: the turn and the token stay with the player, who can choose
    // another column.
    QCOMPARE(board.Plateau.JoueurCourant(), 1);
    QCOMPARE(board.Plateau.Joueur(1).PionsRestants(), 18);
    // No pause and no box: the refusal happens before the move has any visible effect.
    QVERIFY(board.Runtime.Pauses.empty());
    QVERIFY(watcher.Messages.isEmpty());
}

void TestPlateau::winnerIsAnnouncedByName_data()
{
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<QString>("nom1");
    QTest::addColumn<QString>("nom2");
    QTest::addColumn<QString>("message");
    // O is player 2 and X is player 1, so the two pictures make a different player win and each
    // message must take its name from the right one.
    const Picture winForO {".......", ".......", ".......", ".......", "XXX....", "OOOo..."};
    const Picture winForX {".......", ".......", ".......", ".......", "OOO....", "XXXx..."};
    QTest::newRow("default name") << winForO << "Joueur 1"
                                  << "Joueur 2"
                                  << "Joueur 2\r\nis the winner !";
    // An empty name does not replace the previous one, and here there is none, so the message
    // starts directly with the line break.
    QTest::newRow("name never set") << winForX << ""
                                    << "Bob"
                                    << "\r\nis the winner !";
}

// The game is over before the message shows: nobody is to move while the box is open.
void TestPlateau::winnerIsAnnouncedByName()
{
    QFETCH(Picture, picture);
    QFETCH(QString, nom1);
    QFETCH(QString, nom2);
    QFETCH(QString, message);
    ShownBoard board;
    const MarkedToken last = LayPicture(board.Plateau, picture, nom1, nom2);
    board.Plateau.SetColonne(last.Position.x());
    MessageBoxWatcher watcher;
    // -1 is no player's number, so a callback that did not run cannot be mistaken for the expected
    // 0, which means nobody is to move.
    int joueurPendantMessage = -1;
    watcher.WhileOpen
            = [&](QMessageBox &) { joueurPendantMessage = board.Plateau.JoueurCourant(); };

    board.Plateau.JouerCoup();

    QCOMPARE(watcher.Messages.size(), 1);
    QCOMPARE(watcher.Messages[0].Text, message);
    QCOMPARE(joueurPendantMessage, 0);
    QCOMPARE(board.Plateau.JoueurCourant(), 0);
}

void TestPlateau::winningLinesAreMarked_data()
{
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<Picture>("marks");
    // clang-format off
    QTest::newRow("down") << Picture {".......", ".......", "o......", "O......", "OX.....", "OXX...."}
                          << Picture {".......", ".......", "#......", "#......", "#......", "#......"};
    // The marked token fills the gap between one X above it and three below, so all five cells
    // must be marked, not just four.
    QTest::newRow("diagonal of five")
        << Picture {".......", "....X..", "...xO..", "..XXX..", ".XOOO.O", "XOXXOOO"}
        << Picture {".......", "....#..", "...#...", "..#....", ".#.....", "#......"};
    // The played token is the corner of both lines, so 4 + 4 - 1 = 7 cells are marked.
    QTest::newRow("across and down at once")
        << Picture {".......", ".......", "XXXx...", "OOOX...", "XOOX...", "OXOXOO."}
        << Picture {".......", ".......", "####...", "...#...", "...#...", "...#..."};
    // clang-format on
}

// From the box on, the line's cells stand out and say so to assistive technology; no other
// does.
void TestPlateau::winningLinesAreMarked()
{
    QFETCH(Picture, picture);
    QFETCH(Picture, marks);
    ShownBoard board;
    Picture marksWhileOpen;
    Win(board, picture, &marksWhileOpen);

    QCOMPARE(marksWhileOpen, marks);
    QCOMPARE(MarksShown(*board.Grille), marks);
    for (int row = 0; row < TPlateau::Lignes; ++row) {
        for (int col = 0; col < TPlateau::Colonnes; ++col) {
            // Row 0 of the grid is the drop row above the board, so row r of the board is row r +
            // 1 of the grid.
            const QString name = board.Grille->AccessibleCellName(col, row + 1);
            // The comparison works both ways: a marked cell must say ", gagnant" and an unmarked
            // one must not.
            QCOMPARE(name.endsWith(QStringLiteral(", gagnant")), marks[row][col] == u'#');
        }
    }
    for (int col = 0; col < TPlateau::Colonnes; ++col) {
        // The loop above starts at grid row 1, so the drop row is checked here.
        QVERIFY(!board.Grille->Marked(col, 0));
    }
}

void TestPlateau::newGameClearsTheMarks()
{
    ShownBoard board;
    Win(board, {".......", ".......", "o......", "O......", "OX.....", "OXX...."});
    // Without marks to begin with, the check after the new game would prove nothing.
    QVERIFY(MarksShown(*board.Grille) != NoMarks);

    board.Plateau.NouvellePartie(QStringLiteral("A"), QStringLiteral("B"), 1);

    QCOMPARE(MarksShown(*board.Grille), NoMarks);
    // Grid row 6 is the bottom row of the board, which was part of the winning line. Both the
    // token and the winner's mention must be gone from its name.
    QCOMPARE(board.Grille->AccessibleCellName(0, 6), QStringLiteral("vide c1 r1"));
}

void TestPlateau::fullBoardIsADraw()
{
    ShownBoard board;
    // The picture holds 41 tokens and the marked O, the 42nd, which fills the last cell without
    // making a line.
    const MarkedToken last = LayPicture(
            board.Plateau, {"OXXOOoX", "XOOXXXO", "OOOXOXO", "XXOXOOO", "XOXOXXX", "XXOOXOX"});
    board.Plateau.SetColonne(last.Position.x());
    MessageBoxWatcher watcher;

    board.Plateau.JouerCoup();

    QCOMPARE(watcher.Messages.size(), 1);
    QCOMPARE(watcher.Messages[0].Text, QStringLiteral("PARTIE NULLE !"));
    QCOMPARE(MarksShown(*board.Grille), NoMarks);
    // A draw ends the game as a win does, with nobody to move, and the last token stays on the
    // board.
    QCOMPARE(board.Plateau.JoueurCourant(), 0);
    QCOMPARE(board.Plateau.Case(5, 0), 2);
}

void TestPlateau::turnAlternates_data()
{
    QTest::addColumn<int>("premier");
    QTest::newRow("player 1 first") << 1;
    QTest::newRow("player 2 first") << 2;
}

void TestPlateau::turnAlternates()
{
    QFETCH(int, premier);
    ShownBoard board;
    board.Plateau.NouvellePartie(QStringLiteral("A"), QStringLiteral("B"), premier);
    int joueur = premier;
    for (int coup = 0; coup < 10; ++coup) {
        // Ten moves go from left to right and start again at column 0. Move 8, for example, goes
        // to column 8 % 7 = 1 and lands in row 6 - 1 - 8 / 7 = 4, on top of move 1. No line of
        // four appears on the way, so the game keeps running.
        const int colonne = coup % TPlateau::Colonnes;
        board.Plateau.SetColonne(colonne);
        board.Plateau.JouerCoup();
        QCOMPARE(board.Plateau.Case(colonne, TPlateau::Lignes - 1 - coup / TPlateau::Colonnes),
                 joueur);
        // 3 - joueur swaps 1 and 2.
        joueur = 3 - joueur;
        QCOMPARE(board.Plateau.JoueurCourant(), joueur);
    }
    // Ten moves make five for each player, and 21 - 5 = 16, whoever starts.
    QCOMPARE(board.Plateau.Joueur(premier).PionsRestants(), 16);
    QCOMPARE(board.Plateau.Joueur(3 - premier).PionsRestants(), 16);
}

void TestPlateau::newGameReplacesTheRunningOne()
{
    ShownBoard board;
    LayPicture(board.Plateau, {".......", ".......", ".......", ".......", "..O....", "XXO...."});
    board.Plateau.SetColonne(5);
    board.Plateau.JouerCoup();
    // Read before the new game, to show below that NouvellePartie leaves it alone.
    const QPoint dernierCoup = board.Plateau.DernierCoup();

    board.Plateau.NouvellePartie(QStringLiteral("A"), QStringLiteral("B"), 2);

    QCOMPARE(PictureOf(board.Plateau), QStringList(6, QStringLiteral(".......")));
    QCOMPARE(board.Plateau.Joueur(1).PionsRestants(), 21);
    QCOMPARE(board.Plateau.Joueur(2).PionsRestants(), 21);
    QCOMPARE(board.Plateau.JoueurCourant(), 2);
    // A new game resets the cells, the tokens and the turn, but keeps the chosen column and the
    // last move. DernierCoup can therefore name a cell that is empty again.
    QCOMPARE(board.Plateau.Colonne(), 5);
    QCOMPARE(board.Plateau.DernierCoup(), dernierCoup);
}

void TestPlateau::emptyNameKeepsThePreviousOne()
{
    ShownBoard board;
    board.Plateau.NouvellePartie(QStringLiteral("Ann"), QStringLiteral("Bob"), 1);
    // Both ways of giving a name are covered: NouvellePartie with an empty first name keeps "Ann",
    // and SetNom with an empty one keeps "Carl", the latest name of player 2, not "Bob".
    board.Plateau.NouvellePartie(QString(), QStringLiteral("Carl"), 1);
    board.Plateau.Joueur(2).SetNom(QString());
    QCOMPARE(board.Plateau.Joueur(1).Nom(), QStringLiteral("Ann"));
    QCOMPARE(board.Plateau.Joueur(2).Nom(), QStringLiteral("Carl"));
}

// Nothing outside the board is ever read or written: a bad index raises an exception.
void TestPlateau::outOfRangeIndicesAreRefused()
{
    ShownBoard board;
    // Columns run from 0 to 6, so 7 is the first one past the edge.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, board.Plateau.Case(7, 0));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, board.Plateau.Case(0, -1));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, board.Plateau.LigneLibre(-1));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, board.Plateau.SetColonne(7));
    // Players are numbered 1 and 2. The 0 that JoueurCourant gives when nobody is to move is not a
    // valid index here.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, board.Plateau.Joueur(0));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, board.Plateau.Joueur(3));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, board.Plateau.AfficherPion(1, QPoint(7, 0)));
    // No game runs: nobody is to move.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, board.Plateau.JouerCoup());
    // None of the refused calls may leave a token behind.
    QCOMPARE(PictureOf(board.Plateau), QStringList(6, QStringLiteral(".......")));
}

// The board and its message boxes are widgets, so this test needs the application object that
// QTEST_MAIN creates.
QTEST_MAIN(TestPlateau)
#include "tst_plateau.moc"
