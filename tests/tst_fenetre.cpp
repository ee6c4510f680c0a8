// SPDX-License-Identifier: GPL-3.0-or-later
// The game's window: its layout, and play through real mouse and key events, with time and the
// random draw under the test's control.

#include "GameWindow.h"
#include "MessageBoxWatcher.h"
#include "QuickWin.h"

#include "ui/Version.h"
#include "vcl/Graphics.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTestEventList>
#include <QtTest/qtestspontaneevent.h>

namespace {

// A key event as the window system sends it, stamped with the moment it was made.
void SendKey(QWidget *to, QEvent::Type type, Qt::Key key, quint64 at, bool autoRepeat = false)
{
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    event.setTimestamp(at);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(to, &event);
}

// A key event as the window system sends it, to whichever widget has the focus at that moment.
void SendKeyToFocus(QEvent::Type type, Qt::Key key, quint64 at, bool autoRepeat = false)
{
    QWidget *focus = QApplication::focusWidget();
    QVERIFY2(focus, "no widget has the focus");
    SendKey(focus, type, key, at, autoRepeat);
}

// Input made while the last token fell, handed over by the window system once the program takes
// events again: each key to whichever widget has the focus when it comes, so that Tab would take
// the next keys to the new-game button; a click on that button, where the pointer was; a click
// to the box's button if the box is there by then.
void QueueInputMadeDuringTheFall(QWidget *newGameButton)
{
    QMetaObject::invokeMethod(
            qApp,
            [newGameButton] {
                for (const Qt::Key key :
                     {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Space, Qt::Key_Enter, Qt::Key_Escape}) {
                    SendKeyToFocus(QEvent::KeyPress, key, 100);
                    SendKeyToFocus(QEvent::KeyRelease, key, 150);
                }
                QTest::mouseClick(newGameButton, Qt::LeftButton);
                SendKeyToFocus(QEvent::KeyPress, Qt::Key_Return, 200, true);
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
                }
            },
            Qt::QueuedConnection);
}

} // namespace

class TestFenetre : public QObject
{
    Q_OBJECT

private slots:
    void windowLayout();
    void controlLayout_data();
    void controlLayout();
    void nameBoxesRefuseA21stCharacter();
    void nameBoxMenusAreFrench_data();
    void nameBoxMenusAreFrench();
    void focusStartsOnTheGridAndTabGoesRound();
    void nothingHappensBeforeTheFirstGame();
    void pointerSelectsColumn_data();
    void pointerSelectsColumn();
    void pressesTooSoonAfterAMoveAreIgnored_data();
    void pressesTooSoonAfterAMoveAreIgnored();
    void anyMouseButtonPlays_data();
    void anyMouseButtonPlays();
    void gridEdgeIsNotTheBoard();
    void fullColumnKeepsTheTurn();
    void hoverTokenBlinks();
    void hoverTokenFollowsThePointer();
    void hiddenTokenReappearsOverTheNewColumn();
    void firstTickAfterAMoveErases();
    void pointerMoveRightAfterAMoveShowsTheNextToken();
    void blinkingRunsOnTheRealTimer();
    void newGameDrawsTheFirstPlayerAndReadsTheNames_data();
    void newGameDrawsTheFirstPlayerAndReadsTheNames();
    void newGameDuringAGameKeepsTheColumnAndTheBlink();
    void typedNameIsTheWinnersName_data();
    void typedNameIsTheWinnersName();
    void timerStopsAtTheFirstTickAfterAWin_data();
    void timerStopsAtTheFirstTickAfterAWin();
    void onlyInputMadeOnTheBoxDismissesIt();
    void boxOpensOverTheWindowWhereItIsNow();
};

void TestFenetre::windowLayout()
{
    GameWindow window;
    QCOMPARE(window.Form().windowTitle(), QStringLiteral("Omsel Dravik - v") + OmselVersion);
    QCOMPARE(window.Form().size(), QSize(613, 292));
    QCOMPARE(window.Form().minimumSize(), window.Form().maximumSize());
    QCOMPARE(window.Form().pos(), QPoint(294, 118));
    const Qt::WindowFlags flags = window.Form().windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!window.Form().Timer->Enabled());
    QCOMPARE(window.Form().Timer->Interval(), 250);
}

void TestFenetre::controlLayout_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fontPixels");
    QTest::addColumn<bool>("bold");
    const auto row = [](const char *control, const char *parent, QRect place, const char *text,
                        int fontPixels, bool bold) {
        QTest::newRow(control) << control << parent << place << text << fontPixels << bold;
    };
    row("PanelPlateau", "FMain", {0, 0, 341, 292}, "", 11, false);
    row("StringGrid", "PanelPlateau", {1, 1, 339, 290}, "", 32, true);
    row("PanelGeneral", "FMain", {341, 0, 272, 292}, "", 11, false);
    row("ButtonNouvellePartie", "PanelGeneral", {8, 16, 257, 25}, "Commencer une nouvelle partie",
        11, true);
    row("Label1", "PanelGeneral", {8, 56, 23, 37}, "X", 32, true);
    row("LabelJoueur1", "PanelGeneral", {38, 68, 50, 13}, "Joueur 1", 11, true);
    row("EditJoueur1", "PanelGeneral", {96, 64, 160, 21}, "Joueur 1", 11, false);
    row("Label2", "PanelGeneral", {6, 96, 27, 37}, "O", 32, true);
    row("LabelJoueur2", "PanelGeneral", {37, 108, 50, 13}, "Joueur 2", 11, true);
    row("EditJoueur2", "PanelGeneral", {96, 104, 160, 21}, "Joueur 2", 11, false);
}

void TestFenetre::controlLayout()
{
    QFETCH(QString, control);
    QFETCH(QString, parent);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    QFETCH(int, fontPixels);
    QFETCH(bool, bold);
    GameWindow window;
    const auto named = [&window](const QString &name) {
        return name == window.Form().objectName() ? &window.Form()
                                                  : window.Form().findChild<QWidget *>(name);
    };
    QWidget *widget = named(control);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget(), named(parent));
    QCOMPARE(widget->geometry(), place);
    QVERIFY(widget->isVisible());
    QCOMPARE(widget->font().pixelSize(), fontPixels);
    QCOMPARE(widget->font().bold(), bold);
    if (!text.isEmpty()) {
        QCOMPARE(widget->property("text").toString(), text);
    }
}

void TestFenetre::nameBoxesRefuseA21stCharacter()
{
    GameWindow window;
    for (vcl::TEdit *box : {window.Form().EditJoueur1, window.Form().EditJoueur2}) {
        box->clear();
        QTest::keyClicks(box, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
        QCOMPARE(box->text(), QStringLiteral("abcdefghijklmnopqrst"));
    }
    QCOMPARE(window.Form().EditJoueur1->palette().color(QPalette::Base), vcl::clMenu);
    QCOMPARE(window.Form().EditJoueur2->palette().color(QPalette::Base), vcl::clWindow);
}

void TestFenetre::nameBoxMenusAreFrench_data()
{
    QTest::addColumn<int>("player");
    QTest::newRow("player 1") << 1;
    QTest::newRow("player 2") << 2;
}

// The toolkit's own texts speak the window's language, whatever the user's locale.
void TestFenetre::nameBoxMenusAreFrench()
{
    QFETCH(int, player);
    GameWindow window;
    window.Form().show();
    vcl::TEdit *box = player == 1 ? window.Form().EditJoueur1 : window.Form().EditJoueur2;
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(box, &click);
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());

    QStringList entries;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator()) {
            entries << action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
        }
    }
    menu->close();
    QCOMPARE(entries,
             QStringList({"Annuler", "Rétablir", "Couper", "Copier", "Coller", "Supprimer",
                          "Tout sélectionner"}));
}

void TestFenetre::focusStartsOnTheGridAndTabGoesRound()
{
    GameWindow window;
    QApplication::setActiveWindow(&window.Form());
    QVERIFY(QTest::qWaitForWindowActive(&window.Form()));
    QCOMPARE(QApplication::focusWidget(), window.Form().StringGrid);
    const QList<QWidget *> order {window.Form().ButtonNouvellePartie, window.Form().EditJoueur1,
                                  window.Form().EditJoueur2, window.Form().StringGrid};
    for (QWidget *next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

// Neither a press nor the pointer does anything, and the press is not remembered: the first
// press of the first game plays at once.
void TestFenetre::nothingHappensBeforeTheFirstGame()
{
    GameWindow window;
    QCOMPARE(window.Plateau().JoueurCourant(), 0);
    window.PointAt(6);
    window.Press();
    QCOMPARE(window.Plateau().Colonne(), 3);
    QCOMPARE(window.Tokens(), 0);
    for (int col = 0; col < 7; ++col) {
        for (int row = 0; row < 7; ++row) {
            QCOMPARE(window.Form().StringGrid->Cells(col, row), QString());
        }
    }

    window.NewGame(1);
    window.Press();
    QCOMPARE(window.Plateau().Case(3, 5), 1);
}

void TestFenetre::pointerSelectsColumn_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("column");
    QTest::newRow("left edge") << 0 << 0;
    QTest::newRow("right of column 0's line") << 47 << 0;
    QTest::newRow("start of column 1") << 48 << 1;
    QTest::newRow("end of column 1") << 95 << 1;
    QTest::newRow("right part of column 5") << 280 << 5;
    QTest::newRow("column 5's line") << 287 << 5;
    QTest::newRow("start of column 6") << 288 << 6;
    QTest::newRow("right edge") << 334 << 6;
}

void TestFenetre::pointerSelectsColumn()
{
    QFETCH(int, x);
    QFETCH(int, column);
    GameWindow window;
    window.NewGame(1);
    window.PointAtX(x);
    QCOMPARE(window.Plateau().Colonne(), column);

    // A pointer captured outside the grid reports positions beyond it.
    window.Form().StringGridMouseMove(-5);
    QCOMPARE(window.Plateau().Colonne(), 0);
    window.Form().StringGridMouseMove(100000);
    QCOMPARE(window.Plateau().Colonne(), 6);
}

void TestFenetre::pressesTooSoonAfterAMoveAreIgnored_data()
{
    QTest::addColumn<bool>("afterFullColumn");
    QTest::addColumn<int>("gap");
    QTest::addColumn<bool>("plays");
    for (const bool full : {false, true}) {
        const char *after = full ? "after a full column, " : "";
        QTest::addRow("%s50 ms", after) << full << 50 << false;
        QTest::addRow("%s99 ms", after) << full << 99 << false;
        QTest::addRow("%sexactly 100 ms", after) << full << 100 << true;
        QTest::addRow("%s150 ms", after) << full << 150 << true;
    }
}

// The gap counts from the end of the previous accepted press's move, even when that press hit
// a full column and nothing fell.
void TestFenetre::pressesTooSoonAfterAMoveAreIgnored()
{
    QFETCH(bool, afterFullColumn);
    QFETCH(int, gap);
    QFETCH(bool, plays);
    GameWindow window;
    window.NewGame(1);
    const int fills = afterFullColumn ? 6 : 1;
    for (int move = 0; move < fills; ++move) {
        window.PlayIn(0);
    }
    if (afterFullColumn) {
        window.PlayIn(0);
    }
    QCOMPARE(window.Tokens(), fills);
    const int toMove = window.Plateau().JoueurCourant();

    window.Runtime().Advance(std::chrono::milliseconds(gap));
    window.PointAt(1);
    window.Press();

    QCOMPARE(window.Tokens(), fills + (plays ? 1 : 0));
    QCOMPARE(window.Plateau().JoueurCourant(), plays ? 3 - toMove : toMove);
}

void TestFenetre::anyMouseButtonPlays_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

void TestFenetre::anyMouseButtonPlays()
{
    QFETCH(Qt::MouseButton, button);
    GameWindow window;
    window.NewGame(2);
    window.PointAt(4);
    window.Press(button);
    QCOMPARE(window.Plateau().Case(4, 5), 2);
    QCOMPARE(window.Plateau().JoueurCourant(), 1);
}

// The grid's sunken edge frames the board: pressing there plays nothing, and moving over it
// keeps the column chosen last.
void TestFenetre::gridEdgeIsNotTheBoard()
{
    GameWindow window;
    window.NewGame(1);
    window.PointAt(3);
    vcl::TStringGrid *grid = window.Form().StringGrid;
    const int right = grid->width() - 1;
    const int bottom = grid->height() - 1;
    for (const QPoint edge : {QPoint(0, 150), QPoint(1, 150), QPoint(right, 150),
                              QPoint(100, bottom), QPoint(100, bottom - 1)}) {
        window.Runtime().Advance(std::chrono::milliseconds(500));
        QTest::mouseMove(grid, edge);
        QTest::mouseClick(grid, Qt::LeftButton, {}, edge);
        QCOMPARE(window.Plateau().Colonne(), 3);
        QCOMPARE(window.Tokens(), 0);
    }
    QCOMPARE(window.Plateau().JoueurCourant(), 1);
}

void TestFenetre::fullColumnKeepsTheTurn()
{
    GameWindow window;
    window.NewGame(1);
    for (int move = 0; move < 6; ++move) {
        window.PlayIn(2);
    }
    window.Runtime().Pauses.clear();
    window.PlayIn(2);
    QCOMPARE(window.Tokens(), 6);
    QCOMPARE(window.Plateau().JoueurCourant(), 1);
    QVERIFY(window.Runtime().Pauses.empty());

    // The hover token blinks above a full column as above any other.
    window.Tick();
    QCOMPARE(window.DropRow(2), TexteDuPion(1));
}

// Shown for a second, hidden for a quarter, over the selected column, in the mover's colour.
void TestFenetre::hoverTokenBlinks()
{
    GameWindow window;
    window.NewGame(2);
    window.PointAt(5);
    QVERIFY(window.Form().Timer->Enabled());
    QCOMPARE(window.Form().Timer->Interval(), 250);
    QCOMPARE(window.DropRow(5), QString());

    window.Tick();
    QCOMPARE(window.DropRow(5), TexteDuPion(2));
    QCOMPARE(window.Form().Timer->Tag(), 1);
    QCOMPARE(window.Form().Timer->Interval(), 1000);

    window.Tick();
    QCOMPARE(window.DropRow(5), QString());
    QCOMPARE(window.Form().Timer->Tag(), 0);
    QCOMPARE(window.Form().Timer->Interval(), 250);
}

// A shown token moves with the pointer at once and stays a full second.
void TestFenetre::hoverTokenFollowsThePointer()
{
    GameWindow window;
    window.NewGame(1);
    window.PointAt(1);
    window.Tick();
    QTest::qWait(300);

    window.PointAt(4);

    QCOMPARE(window.DropRow(1), QString());
    QCOMPARE(window.DropRow(4), TexteDuPion(1));
    QCOMPARE(window.Form().Timer->Interval(), 1000);
    QVERIFY(window.Form().Timer->RemainingTime() > 900);
}

void TestFenetre::hiddenTokenReappearsOverTheNewColumn()
{
    GameWindow window;
    window.NewGame(1);
    window.PointAt(1);
    window.Tick();
    window.Tick();

    window.PointAt(4);
    QCOMPARE(window.DropRow(1), QString());
    QCOMPARE(window.DropRow(4), QString());
    QVERIFY(window.Form().Timer->RemainingTime() <= 250);

    window.Tick();
    QCOMPARE(window.DropRow(4), TexteDuPion(1));
}

// The falling token passes through the drop row and leaves it empty while the flag still says
// shown: the next tick erases, the one after shows the next player's token.
void TestFenetre::firstTickAfterAMoveErases()
{
    GameWindow window;
    window.NewGame(1);
    window.PointAt(3);
    window.Tick();
    window.Press();
    QCOMPARE(window.DropRow(3), QString());
    QCOMPARE(window.Form().Timer->Tag(), 1);

    window.Tick();
    QCOMPARE(window.DropRow(3), QString());
    window.Tick();
    QCOMPARE(window.DropRow(3), TexteDuPion(2));
}

void TestFenetre::pointerMoveRightAfterAMoveShowsTheNextToken()
{
    GameWindow window;
    window.NewGame(1);
    window.PointAt(3);
    window.Tick();
    window.Press();

    window.PointAt(0);

    QCOMPARE(window.DropRow(3), QString());
    QCOMPARE(window.DropRow(0), TexteDuPion(2));
    QCOMPARE(window.Form().Timer->Interval(), 1000);
}

void TestFenetre::blinkingRunsOnTheRealTimer()
{
    GameWindow window;
    window.NewGame(1);
    window.PointAt(2);
    QTRY_COMPARE_WITH_TIMEOUT(window.DropRow(2), TexteDuPion(1), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(window.DropRow(2), QString(), 5000);
}

void TestFenetre::newGameDrawsTheFirstPlayerAndReadsTheNames_data()
{
    QTest::addColumn<int>("firstPlayer");
    QTest::newRow("player 1 starts") << 1;
    QTest::newRow("player 2 starts") << 2;
}

// The first player is drawn from the two; the boxes are read when the button is pressed, even if
// their text changed without a key.
void TestFenetre::newGameDrawsTheFirstPlayerAndReadsTheNames()
{
    QFETCH(int, firstPlayer);
    GameWindow window;
    window.Form().EditJoueur1->setText(QStringLiteral("Ann"));
    window.Form().EditJoueur2->setText(QStringLiteral("Bob"));
    const int reseeds = window.Runtime().Reseeds;

    window.NewGame(firstPlayer);

    QCOMPARE(window.Runtime().Reseeds, reseeds + 1);
    QCOMPARE(window.Runtime().DrawRanges, std::vector<int> {2});
    QCOMPARE(window.Plateau().JoueurCourant(), firstPlayer);
    QCOMPARE(window.Plateau().Joueur(1).Nom(), QStringLiteral("Ann"));
    QCOMPARE(window.Plateau().Joueur(2).Nom(), QStringLiteral("Bob"));
}

// A running timer keeps its countdown and its flag: the first tick only erases what the new
// game already cleared.
void TestFenetre::newGameDuringAGameKeepsTheColumnAndTheBlink()
{
    GameWindow window;
    window.NewGame(1);
    window.PlayIn(5);
    window.Tick();
    QTest::qWait(300);

    window.NewGame(1);

    QCOMPARE(window.Tokens(), 0);
    QCOMPARE(window.DropRow(5), QString());
    QCOMPARE(window.Plateau().Colonne(), 5);
    QCOMPARE(window.Plateau().JoueurCourant(), 1);
    QVERIFY(window.Form().Timer->RemainingTime() < 900);
    window.Tick();
    QCOMPARE(window.DropRow(5), QString());
    window.Tick();
    QCOMPARE(window.DropRow(5), TexteDuPion(1));
}

void TestFenetre::typedNameIsTheWinnersName_data()
{
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QString>("winner");
    QTestEventList typed;
    typed.addKeyClick(Qt::Key_A, Qt::ControlModifier);
    typed.addKeyClicks(QStringLiteral("Zed"));
    QTest::newRow("typed") << typed << "Zed";
    QTestEventList erased;
    for (int key = 0; key < 3; ++key) {
        erased.addKeyClick(Qt::Key_Backspace);
    }
    QTest::newRow("erased key by key") << erased << "A";
    QTestEventList removed;
    removed.addKeyClick(Qt::Key_A, Qt::ControlModifier);
    removed.addKeyClick(Qt::Key_Delete);
    QTest::newRow("selection removed") << removed << "Ann";
}

// The name changes at every key release during the game; an emptied box keeps the last
// non-empty text it held at a key release.
void TestFenetre::typedNameIsTheWinnersName()
{
    QFETCH(QTestEventList, keys);
    QFETCH(QString, winner);
    GameWindow window;
    window.Form().EditJoueur1->setText(QStringLiteral("Ann"));
    window.NewGame(1);
    vcl::TEdit *box = window.Form().EditJoueur1;
    box->setFocus();
    box->end(false);
    keys.simulate(box);
    MessageBoxWatcher watcher;
    window.PlayIn(QuickWin);
    QCOMPARE(watcher.Messages.size(), 1);
    QCOMPARE(watcher.Messages[0].Text, winner + QStringLiteral("\r\nis the winner !"));
}

void TestFenetre::timerStopsAtTheFirstTickAfterAWin_data()
{
    QTest::addColumn<bool>("tickWhileBoxOpen");
    QTest::newRow("tick while the box is open") << true;
    QTest::newRow("tick after it is dismissed") << false;
}

// The game ends before the box opens; the timer's next tick, wherever it comes, switches it
// off, and nothing blinks until the next game.
void TestFenetre::timerStopsAtTheFirstTickAfterAWin()
{
    QFETCH(bool, tickWhileBoxOpen);
    GameWindow window;
    window.NewGame(2);
    MessageBoxWatcher watcher;
    bool stoppedWhileOpen = false;
    watcher.WhileOpen = [&](QMessageBox &) {
        if (tickWhileBoxOpen) {
            stoppedWhileOpen
                    = QTest::qWaitFor([&] { return !window.Form().Timer->Enabled(); }, 5000);
        }
    };
    window.PlayIn({6, 5, 6, 5, 6, 5, 6});

    QCOMPARE(watcher.Messages.size(), 1);
    QCOMPARE(watcher.Messages[0].Title, QStringLiteral("tst_fenetre"));
    QCOMPARE(watcher.Messages[0].Text, QStringLiteral("Joueur 2\r\nis the winner !"));
    QCOMPARE(stoppedWhileOpen, tickWhileBoxOpen);
    QTRY_VERIFY_WITH_TIMEOUT(!window.Form().Timer->Enabled(), 5000);
    QCOMPARE(window.DropRow(6), QString());

    window.PlayIn(3);
    QCOMPARE(window.Tokens(), 7);
}

// Keys pressed or still held, and clicks made, before the box showed act neither on the window
// beneath it (Tab and Return would start a new game there) nor on the box: not even the repeats
// of a key held through the last fall, whether marked as repeats or not, nor its presses where
// the keyboard sends no releases between them. A key pressed afresh on the box dismisses it.
void TestFenetre::onlyInputMadeOnTheBoxDismissesIt()
{
    GameWindow window;
    FakeRuntime &runtime = window.Runtime();
    window.NewGame(1);
    window.PlayIn({0, 1, 0, 1, 0, 1});
    runtime.OnSleep = [&window, queued = false]() mutable {
        if (!std::exchange(queued, true)) {
            QueueInputMadeDuringTheFall(window.Form().ButtonNouvellePartie);
        }
    };
    MessageBoxWatcher watcher;
    QList<bool> openAfter;
    watcher.WhileOpen = [&openAfter](QMessageBox &box) {
        QWidget *focus = box.focusWidget() ? box.focusWidget() : &box;
        const auto send = [&](QEvent::Type type, quint64 at, bool autoRepeat = false) {
            SendKey(focus, type, Qt::Key_Return, at, autoRepeat);
            openAfter.append(box.isVisible());
        };
        send(QEvent::KeyPress, 300, true);
        send(QEvent::KeyPress, 340);
        send(QEvent::KeyRelease, 380);
        send(QEvent::KeyPress, 380);
        send(QEvent::KeyRelease, 900);
        send(QEvent::KeyPress, 1500);
    };
    runtime.Advance(std::chrono::milliseconds(500));
    window.PointAt(0);
    QTest::keyPress(window.Form().StringGrid, Qt::Key_Return);
    runtime.OnSleep = nullptr;

    QCOMPARE(watcher.Messages.size(), 1);
    QCOMPARE(openAfter, QList<bool>({true, true, true, true, true, false}));
    QCOMPARE(window.Plateau().JoueurCourant(), 0);
    QCOMPARE(window.Tokens(), 7);
}

// The user switched to another window and moved the game's window while the last token fell:
// the box still belongs to the game's window and opens centred over its new place.
void TestFenetre::boxOpensOverTheWindowWhereItIsNow()
{
    GameWindow window;
    FakeRuntime &runtime = window.Runtime();
    QWidget elsewhere;
    elsewhere.setGeometry(20, 400, 100, 60);
    window.NewGame(2);
    window.PlayIn({6, 5, 6, 5, 6, 5});
    const QPoint moved(120, 60);
    runtime.OnSleep = [&] {
        if (elsewhere.isHidden()) {
            elsewhere.show();
            QApplication::setActiveWindow(&elsewhere);
            window.Form().move(moved);
        }
    };
    MessageBoxWatcher watcher;
    QWidget *owner = nullptr;
    QPoint centre;
    watcher.WhileOpen = [&](QMessageBox &box) {
        owner = box.parentWidget();
        centre = box.frameGeometry().center();
    };
    window.PlayIn(6);
    runtime.OnSleep = nullptr;

    QCOMPARE(watcher.Messages.size(), 1);
    QCOMPARE(owner, &window.Form());
    QVERIFY(QApplication::activeWindow() != &window.Form());
    const QPoint expected = window.Form().frameGeometry().center();
    QCOMPARE(window.Form().pos(), moved);
    QVERIFY2((centre - expected).manhattanLength() <= 2,
             qPrintable(QStringLiteral("the box's centre is at %1, %2, the window's at %3, %4")
                                .arg(centre.x())
                                .arg(centre.y())
                                .arg(expected.x())
                                .arg(expected.y())));
}

// Under the program's own application object, as the window runs in the program.
int main(int argc, char *argv[])
{
    vcl::TApplication application(argc, argv);
    TestFenetre test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_fenetre.moc"
