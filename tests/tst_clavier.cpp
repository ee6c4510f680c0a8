// SPDX-License-Identifier: GPL-3.0-or-later
// Play from the keyboard, and the board as assistive technology sees it.

#include "Announcements.h"
#include "GameWindow.h"
#include "MessageBoxWatcher.h"
#include "PlateauPicture.h"
#include "QuickWin.h"

#include "vcl/Graphics.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

// Drives the game window inside the test process with made-up key and mouse events, and checks the
// board, the focus, the grid's painted edge and the texts and cells offered to assistive
// technology. Each test builds its own GameWindow, brings it to a starting position, sends its
// keys and compares what came of them. An Announcements object collects what is told from its
// creation on, so where it is made among the set-up steps decides which texts count. The clock the
// game goes by is moved by hand through window.Runtime(), because a drop too close to the previous
// move is ignored. Tests that may end a game put a MessageBoxWatcher in place before the move that
// opens the box.
const QString NoGameDrop = QStringLiteral(
        "Pas de partie en cours : coup refusé. Tabulation puis Espace pour en commencer une.");

// The grid's inner edge line in the highlight colour, all round.
bool HasFocusCue(const GameWindow &window)
{
    // The grid is painted into a picture, so nothing else on the desktop can cover it. The
    // outermost pixel line is left out: in a picture w by h, the inner corners are (1, 1) and (w -
    // 2, h - 2).
    const QImage shown = window.Form().StringGrid->grab().toImage();
    const QRect inner = shown.rect().adjusted(1, 1, -1, -1);
    // Five points stand for the whole line: the four corners and the middle of the left side. One
    // of them in another colour is enough to say there is no cue, so an edge painted only in part
    // does not count.
    for (const QPoint at : {inner.topLeft(), inner.topRight(), inner.bottomLeft(),
                            inner.bottomRight(), QPoint(inner.left(), inner.center().y())}) {
        if (shown.pixelColor(at) != vcl::clHighlight) {
            return false;
        }
    }
    return true;
}

// Brings a window to a game started, or not, with these moves played.
void Reach(GameWindow &window, bool startGame, const QList<int> &moves)
{
    // Without a game the callers pass no moves, so the window stays as it was built. With one,
    // player 1 always starts, which fixes whose token each move is: the first, third and fifth are
    // X.
    if (startGame) {
        window.NewGame(1);
    }
    // The size of a QList is signed and that of a span is not, hence the cast. An empty list gives
    // an empty span.
    window.PlayIn(std::span(moves.constData(), std::size_t(moves.size())));
}

} // namespace

// Qt Test runs the private slots as tests, in the order they are declared. A slot whose name ends
// in _data is not a test: it fills the table for the test of the same name, which then runs once
// for each row. The class has no fields, so no window or board passes from one test to the next.
class TestClavier : public QObject
{
    Q_OBJECT

private slots:
    void keysSelectAColumn_data();
    void keysSelectAColumn();
    void selectedColumnShowsTheTokenAtOnce();
    void topRowKeysChooseByTheirPlace_data();
    void topRowKeysChooseByTheirPlace();
    void dropKeysPlayLikeAPress_data();
    void dropKeysPlayLikeAPress();
    void heldKeyDropsOneToken_data();
    void heldKeyDropsOneToken();
    void heldArrowKeepsMoving();
    void keysDoNothingWithoutAGame();
    void wholeGameFromTheKeyboard();
    void focusedButtonTakesReturnAndEnter_data();
    void focusedButtonTakesReturnAndEnter();
    void returnElsewhereLeavesTheButton_data();
    void returnElsewhereLeavesTheButton();
    void gridShowsItHasTheFocus();
    void mousePlayNeverShowsTheFocusCue();
    void firstKeyShowsTheFocusCue_data();
    void firstKeyShowsTheFocusCue();
    void everyControlHasAnAccessibleName();
    void windowIsAWindowNamedByItsCaption();
    void boardIsATableOfTokens();
    void boardCellsAreWhereTheyShow();
    void dropRowTokenIsToldApart();
    void aRowFitsTwoBraillePans();
    void wholeGameIsToldOnceEach();
    void columnKeysTellHowFull_data();
    void columnKeysTellHowFull();
    void pointerChoosesSilently();
    void refusedMovesAreTold_data();
    void refusedMovesAreTold();
    void drawnGameTellsTheLastMove();
    void keyDuringTheFallIsToldAfterTheMove();
    void readingKeysTellTheBoard_data();
    void readingKeysTellTheBoard();
    void heldReadingKeyTellsOnce();

private:
    // The press and the release go straight to the grid, whichever control has the focus. Tests
    // that are about the focus send their keys to QApplication::focusWidget() or to a named
    // control instead.
    void Key(GameWindow &window, Qt::Key key) { QTest::keyClick(window.Form().StringGrid, key); }
    // A widget has the focus only while its window is the active one, so tests that look at the
    // focus or its cue must call this first and check the result: it is false when the window did
    // not become active in time.
    bool Activate(GameWindow &window)
    {
        QApplication::setActiveWindow(&window.Form());
        return QTest::qWaitForWindowActive(&window.Form());
    }
    // The presses the keyboard repeats while a key is held down.
    void Repeat(GameWindow &window, Qt::Key key);
};

// One call stands for two repeats of a held key: a press marked as a repeat, then an unmarked
// release and press. Callers that count must count both, as heldArrowKeepsMoving does. The last
// event is a press, so the key is still down afterwards and the caller releases it where that
// matters.
void TestClavier::Repeat(GameWindow &window, Qt::Key key)
{
    QKeyEvent marked(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(window.Form().StringGrid, &marked);
    // As the X server repeats: a release and a press at one moment, which Qt may leave unmarked.
    static quint64 moment = 1000;
    // The release and the press share one time stamp, which is all that tells this pair from a key
    // let go and pressed again. The static counter moves on by 40 at each call, so the first pair
    // carries 1040, the next 1080, and no two pairs ever fall on the same moment.
    moment += 40;
    // The release must come before the press: in the other order the pair would end with the key
    // up.
    for (const QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress}) {
        QKeyEvent unmarked(type, key, Qt::NoModifier);
        unmarked.setTimestamp(moment);
        QApplication::sendEvent(window.Form().StringGrid, &unmarked);
    }
}

// Keys count the columns from 1 and the board counts them from 0, so key 5 chooses column 4. The
// arrows stop at columns 0 and 6 instead of going round to the other side.
void TestClavier::keysSelectAColumn_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("to");
    QTest::newRow("left") << 3 << Qt::Key_Left << 2;
    QTest::newRow("left at the edge") << 0 << Qt::Key_Left << 0;
    QTest::newRow("right") << 3 << Qt::Key_Right << 4;
    QTest::newRow("right at the edge") << 6 << Qt::Key_Right << 6;
    QTest::newRow("home") << 4 << Qt::Key_Home << 0;
    QTest::newRow("end") << 1 << Qt::Key_End << 6;
    QTest::newRow("1") << 4 << Qt::Key_1 << 0;
    QTest::newRow("5") << 0 << Qt::Key_5 << 4;
    QTest::newRow("7") << 0 << Qt::Key_7 << 6;
    QTest::newRow("8 is no column") << 2 << Qt::Key_8 << 2;
    QTest::newRow("0 is no column") << 2 << Qt::Key_0 << 2;
}

void TestClavier::keysSelectAColumn()
{
    QFETCH(int, from);
    QFETCH(Qt::Key, key);
    QFETCH(int, to);
    GameWindow window;
    window.NewGame(1);
    // The pointer sets the starting column, so that the key under test is the only one pressed. In
    // rows where the key must act, the start differs from the goal, and a key that did nothing
    // would fail.
    window.PointAt(from);
    Key(window, key);
    QCOMPARE(window.Plateau().Colonne(), to);
}

void TestClavier::topRowKeysChooseByTheirPlace_data()
{
    // X keycodes, which the xcb and Wayland platforms report as native scan codes.
    constexpr quint32 topRow = 10;
    // Key codes of two keys outside the top row. With them the place says nothing about a column,
    // so the outcome depends on the key's own meaning: the keypad's 5 is a digit, the letter is
    // none.
    constexpr quint32 keypad5 = 84;
    constexpr quint32 letterA = 38;
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("scanCode");
    QTest::addColumn<bool>("onKeypad");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // The starting column is three further on, going round at 7, so it is never the expected one.
    // For place 5 the scan code is 10 + 5 = 15 and the start is (5 + 3) % 7 = 1: the test passes
    // only if the key moves the selection from 1 to 5.
    const auto azerty = [](const char *tag, Qt::Key key, const QString &text, int place) {
        QTest::newRow(tag) << key << text << topRow + place << false << (place + 3) % 7 << place;
    };
    azerty("AZERTY &, first key", Qt::Key_Ampersand, QStringLiteral("&"), 0);
    azerty("AZERTY é", Qt::Key_Eacute, QStringLiteral("é"), 1);
    azerty("AZERTY \"", Qt::Key_QuoteDbl, QStringLiteral("\""), 2);
    azerty("AZERTY '", Qt::Key_Apostrophe, QStringLiteral("'"), 3);
    azerty("AZERTY (", Qt::Key_ParenLeft, QStringLiteral("("), 4);
    azerty("AZERTY -", Qt::Key_Minus, QStringLiteral("-"), 5);
    azerty("AZERTY è, seventh key", Qt::Key_Egrave, QStringLiteral("è"), 6);
    // The seventh key has scan code 16, so 17 is the first that chooses nothing. Start and goal
    // are both column 2, which shows that the selection is left alone and not pushed to the last
    // column.
    QTest::newRow("AZERTY _, eighth key: no column")
            << Qt::Key_Underscore << QStringLiteral("_") << topRow + 7 << false << 2 << 2;
    QTest::newRow("AZERTY à, tenth key: no column")
            << Qt::Key_Agrave << QStringLiteral("à") << topRow + 9 << false << 2 << 2;
    QTest::newRow("AZERTY with Shift")
            << Qt::Key_4 << QStringLiteral("4") << topRow + 3 << false << 0 << 3;
    QTest::newRow("QWERTY digit") << Qt::Key_6 << QStringLiteral("6") << topRow + 5 << false << 0
                                  << 5;
    QTest::newRow("keypad digit") << Qt::Key_5 << QStringLiteral("5") << keypad5 << true << 0 << 4;
    QTest::newRow("letter") << Qt::Key_A << QStringLiteral("a") << letterA << false << 2 << 2;
    // With a scan code of 0 there is no place to go by, and the character is no digit, so the
    // selection must stay. The same key chose column 1 above, where its place was known.
    QTest::newRow("no scan code") << Qt::Key_Eacute << QStringLiteral("é") << quint32(0) << false
                                  << 2 << 2;
}

// The top row chooses the columns by the keys' places, so that a French keyboard plays
// unshifted; the digits on the keypad still count.
void TestClavier::topRowKeysChooseByTheirPlace()
{
    QFETCH(Qt::Key, key);
    QFETCH(QString, text);
    QFETCH(quint32, scanCode);
    QFETCH(bool, onKeypad);
    QFETCH(int, from);
    QFETCH(int, to);
    GameWindow window;
    window.NewGame(1);
    window.PointAt(from);
    const Qt::KeyboardModifiers modifiers = onKeypad ? Qt::KeypadModifier : Qt::NoModifier;
    // The events are built by hand because QTest::keyClick has no parameter for a native scan
    // code. The two zeros after it are the native virtual key and the native modifiers, left
    // unset.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, scanCode, 0, 0, text);
    QApplication::sendEvent(window.Form().StringGrid, &press);
    QApplication::sendEvent(window.Form().StringGrid, &release);
    QCOMPARE(window.Plateau().Colonne(), to);
}

// As when the pointer enters a column: a shown token jumps there for a full second, a hidden
// one appears there at the next tick.
void TestClavier::selectedColumnShowsTheTokenAtOnce()
{
    GameWindow window;
    window.NewGame(2);
    Key(window, Qt::Key_Home);
    window.Tick();
    // This wait is in real time, unlike the pauses made with Advance, because the blink timer runs
    // in real time. It lets the timer run down, to about 700 ms of its second at most, so that the
    // check below can tell a restarted timer from one that merely ran on.
    QTest::qWait(300);

    Key(window, Qt::Key_Right);
    QCOMPARE(window.DropRow(0), QString());
    QCOMPARE(window.DropRow(1), TexteDuPion(2));
    // More than 900 ms left is possible only if the key started the second anew. Otherwise the
    // token could vanish from its new column almost as soon as it got there.
    QVERIFY(window.Form().Timer->RemainingTime() > 900);

    // This tick hides the token, so End moves a hidden one: column 6 stays empty until the next
    // tick shows it there.
    window.Tick();
    Key(window, Qt::Key_End);
    QCOMPARE(window.DropRow(6), QString());
    window.Tick();
    QCOMPARE(window.DropRow(6), TexteDuPion(2));
}

void TestClavier::dropKeysPlayLikeAPress_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("down") << Qt::Key_Down;
    QTest::newRow("return") << Qt::Key_Return;
    QTest::newRow("enter") << Qt::Key_Enter;
    QTest::newRow("space") << Qt::Key_Space;
}

// Including the rule that a drop coming less than 0.1 s after the previous move is ignored.
void TestClavier::dropKeysPlayLikeAPress()
{
    QFETCH(Qt::Key, key);
    GameWindow window;
    window.NewGame(1);
    Key(window, Qt::Key_3);
    Key(window, key);
    // Case takes the column first, then the row from the top, so row 5 is the bottom. Key 3 chose
    // column 2, and the first token comes to rest there.
    QCOMPARE(window.Plateau().Case(2, 5), 1);

    // Half the delay has passed, so the drop is ignored and the count stays at one. Another 50 ms
    // makes 0.1 s since the move, which is enough: the limit itself is allowed, and the ignored
    // key did not start the delay again. Player 2's token then lands on the first, in row 4.
    window.Runtime().Advance(std::chrono::milliseconds(50));
    Key(window, key);
    QCOMPARE(window.Tokens(), 1);
    window.Runtime().Advance(std::chrono::milliseconds(50));
    Key(window, key);
    QCOMPARE(window.Plateau().Case(2, 4), 2);
}

// The same keys that drop a token must also hold back while held, so both tests share one table. A
// drop key added there is covered here too.
void TestClavier::heldKeyDropsOneToken_data()
{
    dropKeysPlayLikeAPress_data();
}

// Only the key's first press drops a token, however long it is held: the repeats that follow,
// well after the delay between moves, play for neither player.
void TestClavier::heldKeyDropsOneToken()
{
    QFETCH(Qt::Key, key);
    GameWindow window;
    window.NewGame(1);
    // A press alone, with no release: the token must already be on the board, since a drop answers
    // the press and not the letting go.
    QTest::keyPress(window.Form().StringGrid, key);
    QCOMPARE(window.Tokens(), 1);
    for (int repeat = 0; repeat < 10; ++repeat) {
        // The clock moves on before each repeat, so the delay between moves cannot be what stops
        // it. Only the recognition of repeats can, for the marked press as well as for the
        // unmarked pair.
        window.Runtime().Advance(std::chrono::milliseconds(500));
        Repeat(window, key);
    }
    QTest::keyRelease(window.Form().StringGrid, key);
    QCOMPARE(window.Tokens(), 1);
    QCOMPARE(window.Plateau().JoueurCourant(), 2);

    // Once the key has really been released, the next press counts again. It is player 2's, and
    // lands in row 4 of column 3, the column selected from the start, on top of the first token.
    window.Runtime().Advance(std::chrono::milliseconds(500));
    Key(window, key);
    QCOMPARE(window.Plateau().Case(3, 4), 2);
}

void TestClavier::heldArrowKeepsMoving()
{
    GameWindow window;
    window.NewGame(1);
    Key(window, Qt::Key_Home);
    // Each call sends two presses, so two calls move the selection four columns, from 0 to 4.
    // Unlike a drop key, an arrow must act on every one of them.
    for (int repeat = 0; repeat < 2; ++repeat) {
        Repeat(window, Qt::Key_Right);
    }
    QCOMPARE(window.Plateau().Colonne(), 4);
}

// Only the drop is told, as refused.
void TestClavier::keysDoNothingWithoutAGame()
{
    GameWindow window;
    Announcements heard(*window.Form().StringGrid);
    // The arrow, End and the digit must leave the selection at column 3 without a word. Return is
    // the only key of the four that adds a text, so the list compared below has exactly one entry.
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_End, Qt::Key_2, Qt::Key_Return}) {
        Key(window, key);
    }
    QCOMPARE(window.Plateau().Colonne(), 3);
    QCOMPARE(window.Tokens(), 0);
    QCOMPARE(heard.Texts, QStringList {NoGameDrop});
}

// Tab to the button, start, Shift+Tab back to the board, play, and dismiss the box with Return.
void TestClavier::wholeGameFromTheKeyboard()
{
    GameWindow window;
    QApplication::setActiveWindow(&window.Form());
    QVERIFY(QTest::qWaitForWindowActive(&window.Form()));
    // The draw of who starts is fixed: 0 gives player 1, who therefore makes the winning move
    // below.
    window.Runtime().Draws = {0};
    // Each key goes to whatever has the focus at that moment, as from a real keyboard. A wrong tab
    // order would send Space to another control, and no game would start.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), window.Form().StringGrid);
    MessageBoxWatcher watcher;
    // The box is answered from within the watcher, while it is open, so that Return reaches the
    // box itself and not the window behind it.
    watcher.WhileOpen = [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Return); };

    // Player 1 fills column 0 and player 2 column 1. The seventh token is player 1's fourth in a
    // column and wins. The clock moves on before each move, or the drops would come too soon after
    // one another and be ignored.
    for (const Qt::Key column :
         {Qt::Key_1, Qt::Key_2, Qt::Key_1, Qt::Key_2, Qt::Key_1, Qt::Key_2, Qt::Key_1}) {
        window.Runtime().Advance(std::chrono::milliseconds(500));
        QTest::keyClick(QApplication::focusWidget(), column);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }

    QCOMPARE(watcher.Messages.size(), 1);
    QCOMPARE(watcher.Messages[0].Text, QStringLiteral("Joueur 1\r\nis the winner !"));
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    // Player 0 to move means that no game is in progress. The seven tokens stay on the board after
    // the win.
    QCOMPARE(window.Plateau().JoueurCourant(), 0);
    QCOMPARE(window.Tokens(), 7);
}

void TestClavier::focusedButtonTakesReturnAndEnter_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("return") << Qt::Key_Return;
    QTest::newRow("enter") << Qt::Key_Enter;
    QTest::newRow("space") << Qt::Key_Space;
}

// Pressed once per key press: a held key's repeats start no further game.
void TestClavier::focusedButtonTakesReturnAndEnter()
{
    QFETCH(Qt::Key, key);
    GameWindow window;
    QVERIFY(Activate(window));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.Form().ButtonNouvellePartie);
    QSignalSpy clicks(window.Form().ButtonNouvellePartie, &QPushButton::clicked);
    // Two draws are laid out: 1 makes player 2 start the game asked for. The second is there for a
    // further game, so that one started by mistake would also have its draw.
    window.Runtime().Draws = {1, 0};

    QTest::keyClick(window.Form().ButtonNouvellePartie, key);
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(window.Plateau().JoueurCourant(), 2);

    // Here the repeats carry Qt's own mark on the press and on the release, and go to the button,
    // so the Repeat helper, which sends to the grid, does not serve. The unmarked release
    // afterwards matters for Space, which works a push button when it is let go.
    for (int repeat = 0; repeat < 3; ++repeat) {
        QKeyEvent press(QEvent::KeyPress, key, {}, QString(), true);
        QKeyEvent release(QEvent::KeyRelease, key, {}, QString(), true);
        QCoreApplication::sendEvent(window.Form().ButtonNouvellePartie, &press);
        QCoreApplication::sendEvent(window.Form().ButtonNouvellePartie, &release);
    }
    QTest::keyRelease(window.Form().ButtonNouvellePartie, key);
    QCOMPARE(clicks.size(), 1);
}

void TestClavier::returnElsewhereLeavesTheButton_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("return in a name box") << "EditJoueur1" << Qt::Key_Return;
    QTest::newRow("enter in a name box") << "EditJoueur2" << Qt::Key_Enter;
    QTest::newRow("return on the grid") << "StringGrid" << Qt::Key_Return;
}

void TestClavier::returnElsewhereLeavesTheButton()
{
    QFETCH(QString, focus);
    QFETCH(Qt::Key, key);
    GameWindow window;
    QVERIFY(Activate(window));
    QSignalSpy clicks(window.Form().ButtonNouvellePartie, &QPushButton::clicked);
    // The table names the control, and findChild looks it up by its object name. The name must
    // match the one set in the form, or the pointer is null.
    auto *control = window.Form().findChild<QWidget *>(focus);
    control->setFocus(Qt::TabFocusReason);
    QTest::keyClick(control, key);
    QCOMPARE(QApplication::focusWidget(), control);
    // Neither sign of a new game may show: the button sends no click, and no player is to move. On
    // the grid, Return is a drop key, refused here because no game is running.
    QCOMPARE(clicks.size(), 0);
    QCOMPARE(window.Plateau().JoueurCourant(), 0);
}

// Once the keyboard is in use, the grid's inner edge takes the highlight colour while it has
// the focus; the cells keep their look.
void TestClavier::gridShowsItHasTheFocus()
{
    GameWindow window;
    QVERIFY(Activate(window));
    vcl::TStringGrid &grid = *window.Form().StringGrid;
    const auto look = [&grid] { return grid.grab().toImage(); };

    QVERIFY(grid.hasFocus());
    // The key is what turns the cue on, as the grid already had the focus before it. No game is
    // started, so no blinking token can make the two pictures differ.
    Key(window, Qt::Key_Home);
    const QImage focused = look();
    window.Form().EditJoueur1->setFocus();
    QTRY_VERIFY(!grid.hasFocus());
    const QImage unfocused = look();

    // The pixel at (1, 1) is the corner of the same inner line that HasFocusCue samples. Without
    // the focus it goes back to the frame's dark shadow colour, and is not merely left unpainted.
    QCOMPARE(focused.pixelColor(1, 1), vcl::clHighlight);
    QCOMPARE(unfocused.pixelColor(1, 1), vcl::cl3DDkShadow);
    // The contents rectangle leaves out the frame, so this compares the cells alone, pixel by
    // pixel.
    const QRect cells = grid.contentsRect();
    QCOMPARE(focused.copy(cells), unfocused.copy(cells));
}

// Starting, pointing and clicking, the whole game through: the grid has the focus all along,
// and its edge keeps the look it has without it.
void TestClavier::mousePlayNeverShowsTheFocusCue()
{
    GameWindow window;
    QVERIFY(Activate(window));
    // The cue must be absent even though the grid has the focus from the start: having the focus
    // is not enough without a key.
    QVERIFY(!HasFocusCue(window));
    window.NewGame(1);
    QTest::mouseClick(window.Form().StringGrid, Qt::LeftButton, {}, QPoint(100, 150));
    QVERIFY(window.Form().StringGrid->hasFocus());
    MessageBoxWatcher watcher;
    for (const int column : QuickWin) {
        // The look is checked after every move, not only at the end, since a cue that came and
        // went would otherwise pass unseen. The last move opens the box, which the watcher above
        // is there to meet.
        window.PlayIn(column);
        QVERIFY(!HasFocusCue(window));
    }
    QCOMPARE(watcher.Messages.size(), 1);
    QVERIFY(!HasFocusCue(window));
}

void TestClavier::firstKeyShowsTheFocusCue_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("tab") << Qt::Key_Tab;
    QTest::newRow("left") << Qt::Key_Left;
    QTest::newRow("right") << Qt::Key_Right;
    QTest::newRow("digit") << Qt::Key_4;
    QTest::newRow("home") << Qt::Key_Home;
    QTest::newRow("end") << Qt::Key_End;
    QTest::newRow("down") << Qt::Key_Down;
    QTest::newRow("return") << Qt::Key_Return;
    QTest::newRow("space") << Qt::Key_Space;
}

// Tab comes to the grid from the last name box; every other key is pressed on the grid itself.
// The cue then stays with the focused grid, clicks included.
void TestClavier::firstKeyShowsTheFocusCue()
{
    QFETCH(Qt::Key, key);
    GameWindow window;
    QVERIFY(Activate(window));
    window.NewGame(1);
    // The starting control gets the focus as if by the mouse, so that this step does not bring the
    // cue by itself. Only the key that follows may do so.
    QWidget *before = key == Qt::Key_Tab ? static_cast<QWidget *>(window.Form().EditJoueur2)
                                         : window.Form().StringGrid;
    before->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(QApplication::focusWidget(), key);
    QCOMPARE(QApplication::focusWidget(), window.Form().StringGrid);
    QTRY_VERIFY(HasFocusCue(window));

    window.PlayIn(5);
    QVERIFY(HasFocusCue(window));
}

void TestClavier::everyControlHasAnAccessibleName()
{
    GameWindow window;
    const QList<QWidget *> controls = window.Form().findChildren<QWidget *>();
    // An empty list would let the loop below pass without checking anything, so a fair number of
    // controls is asked for first.
    QVERIFY(controls.size() >= 10);
    for (QWidget *control : controls) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY(accessible);
        QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(),
                 qPrintable(control->metaObject()->className()));
    }
}

// A screen reader presents a window (a frame) by its caption when it becomes active.
void TestClavier::windowIsAWindowNamedByItsCaption()
{
    GameWindow window;
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&window.Form());
    QCOMPARE(accessible->role(), QAccessible::Window);
    QCOMPARE(accessible->text(QAccessible::Name), window.Form().windowTitle());
    // Two empty strings would also have compared equal above.
    QVERIFY(!window.Form().windowTitle().isEmpty());
}

// Six rows of seven cells, as the board, named shortly by their token, column and row from the
// bottom; the drop row stands apart, as the columns' headers.
void TestClavier::boardIsATableOfTokens()
{
    GameWindow window;
    window.NewGame(1);
    window.PlayIn(3);
    window.PlayIn(3);

    QAccessibleInterface *board = QAccessible::queryAccessibleInterface(window.Form().StringGrid);
    QCOMPARE(board->role(), QAccessible::Table);
    QAccessibleTableInterface *table = board->tableInterface();
    QVERIFY(table);
    // The drop row is not counted among the table's six rows, but its seven headers are children
    // of the board, hence 7 + 42 = 49 children.
    QCOMPARE(table->rowCount(), 6);
    QCOMPARE(table->columnCount(), 7);
    QCOMPARE(board->childCount(), 49);
    // Table rows run from the top and the spoken ones from the bottom: table row 5 is r1, table
    // row 0 is r6. Both moves went into column 3, so X lies at the bottom with O on it, in table
    // row 4.
    QCOMPARE(table->cellAt(5, 3)->text(QAccessible::Name), QStringLiteral("X c4 r1"));
    QCOMPARE(table->cellAt(4, 3)->text(QAccessible::Name), QStringLiteral("O c4 r2"));
    QCOMPARE(table->cellAt(3, 3)->text(QAccessible::Name), QStringLiteral("vide c4 r3"));
    QCOMPARE(table->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("vide c1 r6"));
    QCOMPARE(table->rowDescription(5), QStringLiteral("Rangée 1"));
    QCOMPARE(table->rowDescription(0), QStringLiteral("Rangée 6"));
    QCOMPARE(table->cellAt(5, 3)->role(), QAccessible::Cell);
    QCOMPARE(table->cellAt(5, 3)->tableCellInterface()->rowIndex(), 5);
    // Children are numbered line by line with the headers first, as 0 to 6, so the cell in table
    // row r and column c is child (r + 1) * 7 + c. For row 5 and column 3 that is 45. Both
    // directions, and the parent, must agree, or a screen reader could lose its place.
    QCOMPARE(board->indexOfChild(table->cellAt(5, 3)), 6 * 7 + 3);
    QCOMPARE(board->child(6 * 7 + 3), table->cellAt(5, 3));
    QCOMPARE(table->cellAt(5, 3)->parent(), board);
    QVERIFY(table->cellAt(6, 0) == nullptr);

    QAccessibleInterface *header = board->child(3);
    QCOMPARE(header->role(), QAccessible::ColumnHeader);
    QCOMPARE(header->text(QAccessible::Name), QStringLiteral("colonne 4"));
    // A header gives no table cell interface, since it has no row in the table. The cells under it
    // name it as their column header, which is how a reader ties the two together.
    QVERIFY(header->tableCellInterface() == nullptr);
    QCOMPARE(table->cellAt(5, 3)->tableCellInterface()->columnHeaderCells(),
             QList<QAccessibleInterface *> {header});
    QCOMPARE(board->indexOfChild(header), 3);
}

// A screen reader's review of the board: each cell read-only, unselected, one cell wide and
// high, with its name alone, found where it shows on screen and under the pointer; nothing past
// the board's edges.
void TestClavier::boardCellsAreWhereTheyShow()
{
    GameWindow window;
    window.NewGame(1);
    window.PlayIn(3);
    const vcl::TStringGrid &grid = *window.Form().StringGrid;
    QAccessibleInterface *board = QAccessible::queryAccessibleInterface(window.Form().StringGrid);
    QAccessibleTableInterface *table = board->tableInterface();
    QAccessibleInterface *token = table->cellAt(5, 3);
    QCOMPARE(token->text(QAccessible::Name), QStringLiteral("X c4 r1"));
    QCOMPARE(token->text(QAccessible::Description), QString());
    QCOMPARE(token->childCount(), 0);
    QVERIFY(token->state().readOnly);
    QVERIFY(!token->state().invisible);
    QAccessibleTableCellInterface *cell = token->tableCellInterface();
    QVERIFY(!cell->isSelected());
    QCOMPARE(cell->columnExtent(), 1);
    QCOMPARE(cell->rowExtent(), 1);
    QCOMPARE(table->cellAt(0, 0)->role(), QAccessible::Cell);
    QCOMPARE(table->columnDescription(3), QStringLiteral("4"));

    // The grid counts the drop row as its row 0, so table row 5 is grid row 6. Accessible
    // rectangles are in screen coordinates, hence the mapping before they are compared.
    const QRect shown = grid.CellRect(3, 6);
    QCOMPARE(token->rect(), QRect(grid.mapToGlobal(shown.topLeft()), shown.size()));
    // The search by position is the opposite way from the rectangle: the middle of a cell must
    // lead back to that same cell, and the middle of the drop row's first cell to the first
    // header.
    QCOMPARE(board->childAt(token->rect().center().x(), token->rect().center().y()), token);
    const QPoint firstHeader = grid.mapToGlobal(grid.CellRect(0, 0).center());
    QCOMPARE(board->childAt(firstHeader.x(), firstHeader.y()), board->child(0));
    QCOMPARE(board->child(0)->text(QAccessible::Name), QStringLiteral("colonne 1"));

    // The first numbers out of range on either side: the last child is 48 and the last column 6.
    // All of them must give null, and something that is not a child of the board gives -1.
    QCOMPARE(board->child(7 * 7), nullptr);
    QCOMPARE(board->child(-1), nullptr);
    QCOMPARE(table->cellAt(0, 7), nullptr);
    QCOMPARE(board->indexOfChild(board), -1);

    // The same interface is asked again after the window is hidden: its state has to follow the
    // window, not the moment it was obtained.
    window.Form().hide();
    QVERIFY(token->state().invisible);
}

// The blinking token of the player to move is not one of the board's tokens.
void TestClavier::dropRowTokenIsToldApart()
{
    GameWindow window;
    window.NewGame(2);
    window.PointAt(5);
    window.Tick();
    // Makes sure the token is really showing before its header is read, since a blink at the wrong
    // phase would give the plain name.
    QCOMPARE(window.DropRow(5), TexteDuPion(2));
    QAccessibleInterface *header
            = QAccessible::queryAccessibleInterface(window.Form().StringGrid)->child(5);
    QCOMPARE(header->text(QAccessible::Name), QStringLiteral("colonne 6 : O à lâcher"));
    // The header kept from before the tick is read again, so its name has to be worked out at each
    // reading.
    window.Tick();
    QCOMPARE(header->text(QAccessible::Name), QStringLiteral("colonne 6"));
}

// A row read by a screen reader's flat review, its seven cells' names, fits two pans of a
// 40-cell braille display.
void TestClavier::aRowFitsTwoBraillePans()
{
    GameWindow window;
    QAccessibleTableInterface *table
            = QAccessible::queryAccessibleInterface(window.Form().StringGrid)->tableInterface();
    // No move is played, as an empty cell has the longest name: "vide c1 r6" is 10 characters
    // against 7 for "X c4 r1". A row is then 7 * 10 characters and 6 spaces, 76 in all, just
    // within the 80 allowed. Four characters are all there is to spare.
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList names;
        for (int column = 0; column < table->columnCount(); ++column) {
            names.append(table->cellAt(row, column)->text(QAccessible::Name));
        }
        const QString line = names.join(QLatin1Char(' '));
        QVERIFY2(line.size() <= 2 * 40, qPrintable(line));
    }
}

// A game by keyboard as a screen reader hears it: who starts, each column chosen with its tokens
// from the bottom up, each move with the cell where its token came to rest (its row counted from
// the bottom) and whose turn follows, and the winner; each once, all told before the
// end-of-game box opens.
void TestClavier::wholeGameIsToldOnceEach()
{
    GameWindow window;
    window.Form().EditJoueur2->setText(QStringLiteral("Bob"));
    // Made before the game starts, since the text that opens the game belongs to the expected
    // list. The second player's name is set earlier still, so that this text already uses it.
    Announcements heard(*window.Form().StringGrid);
    window.NewGame(2);
    MessageBoxWatcher watcher;
    QStringList heardWhileOpen;
    // Takes a copy of what was told by the time the box is open. Compared with the full list
    // below, it shows that the win was told before the box and not after it.
    watcher.WhileOpen = [&](QMessageBox &) { heardWhileOpen = heard.Texts; };
    // Fourteen keys, seven choices each followed by a drop, give fourteen texts; with the opening
    // one that makes the fifteen expected. Bob plays column 5 and the other player column 6, so
    // Bob's fourth token ends the game.
    for (const Qt::Key key :
         {Qt::Key_5, Qt::Key_Return, Qt::Key_Right, Qt::Key_Return, Qt::Key_Left, Qt::Key_Return,
          Qt::Key_Right, Qt::Key_Return, Qt::Key_Left, Qt::Key_Return, Qt::Key_Right,
          Qt::Key_Return, Qt::Key_Left, Qt::Key_Return}) {
        window.Runtime().Advance(std::chrono::milliseconds(500));
        Key(window, key);
    }

    const QStringList expected {
            QStringLiteral("Nouvelle partie : Bob (O) commence."),
            QStringLiteral("Colonne 5 : vide ; 6 cases libres."),
            QStringLiteral("Bob (O) : colonne 5, rangée 1. À Joueur 1 (X) de jouer."),
            QStringLiteral("Colonne 6 : vide ; 6 cases libres."),
            QStringLiteral("Joueur 1 (X) : colonne 6, rangée 1. À Bob (O) de jouer."),
            QStringLiteral("Colonne 5 : O ; 5 cases libres."),
            QStringLiteral("Bob (O) : colonne 5, rangée 2. À Joueur 1 (X) de jouer."),
            QStringLiteral("Colonne 6 : X ; 5 cases libres."),
            QStringLiteral("Joueur 1 (X) : colonne 6, rangée 2. À Bob (O) de jouer."),
            QStringLiteral("Colonne 5 : O, O ; 4 cases libres."),
            QStringLiteral("Bob (O) : colonne 5, rangée 3. À Joueur 1 (X) de jouer."),
            QStringLiteral("Colonne 6 : X, X ; 4 cases libres."),
            QStringLiteral("Joueur 1 (X) : colonne 6, rangée 3. À Bob (O) de jouer."),
            QStringLiteral("Colonne 5 : O, O, O ; 3 cases libres."),
            QStringLiteral("Bob (O) : colonne 5, rangée 4. Bob (O) gagne la partie. "
                           "Alignement : colonne 5, rangées 1 à 4."),
    };
    QCOMPARE(heard.Texts, expected);
    QCOMPARE(heardWhileOpen, expected);
    QCOMPARE(watcher.Messages.size(), 1);
    QCOMPARE(watcher.Messages.first().Text, QStringLiteral("Bob\r\nis the winner !"));
}

void TestClavier::columnKeysTellHowFull_data()
{
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("told");
    QTest::newRow("empty") << QList<int> {} << Qt::Key_1 << "Colonne 1 : vide ; 6 cases libres.";
    QTest::newRow("two tokens") << QList<int> {6, 6} << Qt::Key_End
                                << "Colonne 7 : X, O ; 4 cases libres.";
    // Player 1 starts, so the moves are X and O in column 1, X in column 2, then O in column 1.
    // The texts count columns from 1, so board column 1 is told as column 2: X, O, O from the
    // bottom, with 6 - 3 = 3 cells free.
    QTest::newRow("bottom up") << QList<int> {1, 1, 2, 1} << Qt::Key_2
                               << "Colonne 2 : X, O, O ; 3 cases libres.";
    // Five of the six moves go into column 0, which leaves one cell, told in the singular. With
    // one more move, in the next row of the table, the column is told as full instead of as having
    // none free.
    QTest::newRow("one free cell") << QList<int> {0, 0, 0, 1, 0, 0} << Qt::Key_Home
                                   << "Colonne 1 : X, O, X, X, O ; 1 case libre.";
    QTest::newRow("full") << QList<int> {0, 0, 0, 1, 0, 0, 0} << Qt::Key_1
                          << "Colonne 1 : X, O, X, X, O, X ; pleine.";
    QTest::newRow("same column again")
            << QList<int> {} << Qt::Key_4 << "Colonne 4 : vide ; 6 cases libres.";
    QTest::newRow("left at the edge")
            << QList<int> {0} << Qt::Key_Left << "Colonne 1 : X ; 5 cases libres.";
    // C tells the selected column without choosing another. Here that is the column of the last
    // move.
    QTest::newRow("asked for") << QList<int> {3} << Qt::Key_C << "Colonne 4 : X ; 5 cases libres.";
}

// Every column key is told, also one that leaves the selection where it was.
void TestClavier::columnKeysTellHowFull()
{
    QFETCH(QList<int>, moves);
    QFETCH(Qt::Key, key);
    QFETCH(QString, told);
    GameWindow window;
    window.NewGame(1);
    for (const int column : moves) {
        window.PlayIn(column);
    }
    // Made after the moves, so that only the tested key's text is collected.
    Announcements heard(*window.Form().StringGrid);
    Key(window, key);
    QCOMPARE(heard.Texts, QStringList {told});
}

// The pointer game has its own eyes on the board: moving over the columns tells nothing.
void TestClavier::pointerChoosesSilently()
{
    GameWindow window;
    window.NewGame(1);
    Announcements heard(*window.Form().StringGrid);
    for (const int column : {0, 4, 6, 2}) {
        window.PointAt(column);
    }
    // Shows that the pointer did choose columns, so the silence is not merely because nothing
    // happened.
    QCOMPARE(window.Plateau().Colonne(), 2);
    QVERIFY2(heard.Texts.isEmpty(), qPrintable(heard.Texts.join(QLatin1Char('|'))));
}

void TestClavier::refusedMovesAreTold_data()
{
    QTest::addColumn<bool>("startGame");
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<QString>("told");
    QTest::newRow("before any game") << false << QList<int> {} << NoGameDrop;
    // Six of the seven moves fill column 2, and the one in column 3 changes whose turn it is. From
    // the bottom the column reads X, O, X, X, O, X, so it fills up without four in a line and the
    // game is still on when the drop is refused.
    QTest::newRow("full column") << true << QList<int> {2, 2, 2, 3, 2, 2, 2}
                                 << "Colonne 3 pleine : coup refusé.";
    QTest::newRow("after a win") << true << QList<int> {0, 1, 0, 1, 0, 1, 0} << NoGameDrop;
}

// A drop that does nothing says so, and leaves the board and the turn as they were.
void TestClavier::refusedMovesAreTold()
{
    QFETCH(bool, startGame);
    QFETCH(QList<int>, moves);
    QFETCH(QString, told);
    GameWindow window;
    MessageBoxWatcher watcher;
    // The watcher already exists at this point because the moves of the last row win the game and
    // open its box.
    Reach(window, startGame, moves);
    // The tokens and the turn are noted after the moves, as the state the refused drop has to
    // leave untouched.
    const int tokens = window.Tokens();
    const int toMove = window.Plateau().JoueurCourant();
    Announcements heard(*window.Form().StringGrid);
    // Moves past the delay after the last move, so that the drop is refused for the reason in the
    // table and not passed over as too early.
    window.Runtime().Advance(std::chrono::milliseconds(500));
    Key(window, Qt::Key_Return);
    QCOMPARE(heard.Texts, QStringList {told});
    QCOMPARE(window.Tokens(), tokens);
    QCOMPARE(window.Plateau().JoueurCourant(), toMove);
}

// The move that fills the board is told with the draw, and no turn after it.
void TestClavier::drawnGameTellsTheLastMove()
{
    GameWindow window;
    window.NewGame(1);
    // Columns filled in pairs, shifted by one pair, so that no line of four forms.
    const QList<int> order {0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 2, 3, 2, 3, 2, 3, 3, 2, 3,
                            2, 3, 2, 4, 5, 4, 5, 4, 5, 5, 4, 5, 4, 5, 4, 6, 6, 6, 6, 6};
    for (const int column : order) {
        window.PlayIn(column);
    }
    MessageBoxWatcher watcher;
    Announcements heard(*window.Form().StringGrid);
    window.PlayIn(6);
    QCOMPARE(watcher.Messages.size(), 1);
    QCOMPARE(watcher.Messages.first().Text, QStringLiteral("PARTIE NULLE !"));
    QCOMPARE(heard.Texts,
             QStringList {QStringLiteral("Joueur 2 (O) : colonne 7, rangée 6. Partie nulle.")});
}

// Nothing is told while a token falls, when the program takes no input; a key pressed meanwhile
// is told once the move is, each once and in order.
void TestClavier::keyDuringTheFallIsToldAfterTheMove()
{
    GameWindow window;
    window.NewGame(1);
    window.PointAt(2);
    Announcements heard(*window.Form().StringGrid);
    qsizetype toldDuringTheFall = 0;
    // Runs at each pause of the fall. The sum stays 0 only if nothing had been told at any of the
    // pauses. The key is sent at the first pause alone, or it would move the selection several
    // times.
    window.Runtime().OnSleep = [&] {
        toldDuringTheFall += heard.Texts.size();
        if (window.Runtime().Pauses.size() == 1) {
            // Posted, not sent: the event waits in the queue until events are processed, as a real
            // key press would, while sendEvent would handle it in the middle of the fall. Qt
            // deletes a posted event itself, so it has to be made with new.
            QCoreApplication::postEvent(
                    window.Form().StringGrid,
                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier));
        }
    };
    window.Runtime().Advance(std::chrono::milliseconds(500));
    Key(window, Qt::Key_Return);
    // Proves that the fall really went through its pauses. Without them the count of texts below
    // would be 0 for no good reason.
    QCOMPARE(window.Runtime().Pauses.size(), 7);
    QCOMPARE(toldDuringTheFall, 0);
    const QStringList expected {
            QStringLiteral("Joueur 1 (X) : colonne 3, rangée 1. À Joueur 2 (O) de jouer."),
            QStringLiteral("Colonne 4 : vide ; 6 cases libres.")};
    // The check has to wait, because the posted key is handled only once events are processed
    // again. The token fell in column 2, told as 3, and the arrow then chose the next one, told as
    // 4.
    QTRY_COMPARE(heard.Texts, expected);
}

void TestClavier::readingKeysTellTheBoard_data()
{
    QTest::addColumn<bool>("startGame");
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QStringList>("told");
    const QList<int> won {0, 1, 0, 1, 0, 1, 0};
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // Rows are read with Ctrl and a digit, since the digit alone chooses a column. Moves 2, 3, 3
    // put X and then O on the bottom row and X on top of that O, so row 1 reads ". . X O . . ."
    // and row 2 ". . . X . . .".
    const auto row = [](const char *tag, const QList<int> &moves, Qt::Key key,
                        const QString &told) {
        QTest::newRow(tag) << true << moves << key << Qt::KeyboardModifiers(Qt::ControlModifier)
                           << QStringList {told};
    };
    QTest::newRow("board, empty") << true << QList<int> {} << Qt::Key_P << none
                                  << QStringList {"Plateau vide."};
    // X and O go into column 0 and the next X into column 1, so the bottom row has X twice and the
    // second row one O. The empty rows above are told together instead of dot by dot.
    QTest::newRow("board, two rows")
            << true << QList<int> {0, 0, 1} << Qt::Key_P << none
            << QStringList {"Rangée 1 : X X . . . . . ; Rangée 2 : O . . . . . . ; "
                            "rangées 3 à 6 vides."};
    // With one empty row left, the ending is in the singular. In the next row of the table none is
    // left, and the text ends with the last row of tokens.
    QTest::newRow("board, five rows")
            << true << QList<int> {6, 6, 6, 6, 6} << Qt::Key_P << none
            << QStringList {"Rangée 1 : . . . . . . X ; Rangée 2 : . . . . . . O ; "
                            "Rangée 3 : . . . . . . X ; Rangée 4 : . . . . . . O ; "
                            "Rangée 5 : . . . . . . X ; rangée 6 vide."};
    QTest::newRow("board, a full column")
            << true << QList<int> {6, 6, 6, 6, 6, 6} << Qt::Key_P << none
            << QStringList {"Rangée 1 : . . . . . . X ; Rangée 2 : . . . . . . O ; "
                            "Rangée 3 : . . . . . . X ; Rangée 4 : . . . . . . O ; "
                            "Rangée 5 : . . . . . . X ; Rangée 6 : . . . . . . O"};
    QTest::newRow("board, after a win")
            << true << won << Qt::Key_P << none
            << QStringList {"Rangée 1 : X O . . . . . ; Rangée 2 : X O . . . . . ; "
                            "Rangée 3 : X O . . . . . ; Rangée 4 : X . . . . . . ; "
                            "rangées 5 à 6 vides."};
    row("row 1", {2, 3, 3}, Qt::Key_1, "Rangée 1 : . . X O . . .");
    row("row 2", {2, 3, 3}, Qt::Key_2, "Rangée 2 : . . . X . . .");
    row("row 6, empty", {2, 3, 3}, Qt::Key_6, "Rangée 6 : . . . . . . .");
    // There are only six rows, so nothing is told. The key must not fall back to choosing column 7
    // either, which the check on the selected column would catch.
    QTest::newRow("ctrl 7: no row, no column")
            << true << QList<int> {} << Qt::Key_7 << ctrl << QStringList {};
    QTest::newRow("turn") << true << QList<int> {3} << Qt::Key_T << none
                          << QStringList {"À Joueur 2 (O) de jouer, colonne 4."};
    // Not the same text as NoGameDrop: asking for the turn is no move, so nothing is said of a
    // refused one.
    const QString noGame = QStringLiteral(
            "Pas de partie en cours. Tabulation puis Espace pour en commencer une.");
    QTest::newRow("turn, no game yet")
            << false << QList<int> {} << Qt::Key_T << none << QStringList {noGame};
    QTest::newRow("turn, after a win") << true << won << Qt::Key_T << none << QStringList {noGame};
    QTest::newRow("column, after a win")
            << true << won << Qt::Key_C << none
            << QStringList {"Colonne 1 : X, X, X, X ; 2 cases libres."};
}

// The board, a row, the turn and the column, told on demand, also once the game is over; asking
// changes nothing.
void TestClavier::readingKeysTellTheBoard()
{
    QFETCH(bool, startGame);
    QFETCH(QList<int>, moves);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QStringList, told);
    GameWindow window;
    MessageBoxWatcher watcher;
    Reach(window, startGame, moves);
    // The board, the turn and the selection are noted after the set-up moves and compared once the
    // key has been answered, as reading must not alter them.
    const QStringList board = PictureOf(window.Plateau());
    const int toMove = window.Plateau().JoueurCourant();
    const int column = window.Plateau().Colonne();
    Announcements heard(*window.Form().StringGrid);
    window.Runtime().Advance(std::chrono::milliseconds(500));
    QTest::keyClick(window.Form().StringGrid, key, modifiers);
    QCOMPARE(heard.Texts, told);
    QCOMPARE(PictureOf(window.Plateau()), board);
    QCOMPARE(window.Plateau().JoueurCourant(), toMove);
    QCOMPARE(window.Plateau().Colonne(), column);
}

// Its repeats would read the board again and again while the key is down.
void TestClavier::heldReadingKeyTellsOnce()
{
    GameWindow window;
    window.NewGame(1);
    Announcements heard(*window.Form().StringGrid);
    QTest::keyPress(window.Form().StringGrid, Qt::Key_P);
    // Each call sends two further presses, so six follow the first one, and still only one text
    // may be heard. The board is empty, which keeps that text short.
    for (int repeat = 0; repeat < 3; ++repeat) {
        Repeat(window, Qt::Key_P);
    }
    QTest::keyRelease(window.Form().StringGrid, Qt::Key_P);
    QCOMPARE(heard.Texts, QStringList {QStringLiteral("Plateau vide.")});
}

// Provides the main function, with the QApplication that widgets need. The moc file has to be
// included after it because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestClavier)
#include "tst_clavier.moc"
