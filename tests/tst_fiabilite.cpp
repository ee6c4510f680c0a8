// SPDX-License-Identifier: GPL-3.0-or-later
// The window under any sequence of inputs: long runs of random events at any speed, hostile
// names typed or pasted, faults raised inside handlers, closing in the middle of a game and
// bursts of presses, with time and the random draw under the test's control.

#include "FakeRuntime.h"
#include "GameWindow.h"
#include "Ink.h"
#include "MessageBoxWatcher.h"
#include "PlateauPicture.h"
#include "QuickWin.h"
#include "RandomPlay.h"
#include "Referee.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>
#include <QTest>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <random>

using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

constexpr int Columns = TPlateau::Colonnes;
constexpr int Rows = TPlateau::Lignes;
constexpr int Timeout = 30'000;

// Puts text into a name box as a user would: typed key by key, or pasted with Ctrl+V,
// Shift+Insert or the box's menu.
void Enter(vcl::TEdit &box, const QString &route, const QString &text)
{
    if (route == QStringLiteral("typed")) {
        for (qsizetype i = 0; i < text.size(); i += text.at(i).isHighSurrogate() ? 2 : 1) {
            const QString character = text.mid(i, text.at(i).isHighSurrogate() ? 2 : 1);
            QTest::sendKeyEvent(QTest::Click, &box, Qt::Key_unknown, character, {});
        }
        return;
    }
    QGuiApplication::clipboard()->setText(text);
    if (route == QStringLiteral("Ctrl+V")) {
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    } else if (route == QStringLiteral("Shift+Insert")) {
        QTest::keyClick(&box, Qt::Key_Insert, Qt::ShiftModifier);
    } else {
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                                box.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&box, &click);
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        const QString shortcut = QKeySequence(QKeySequence::Paste).toString();
        for (QAction *action : menu->actions()) {
            if (action->text().endsWith(u'\t' + shortcut)) {
                action->trigger();
            }
        }
        menu->close();
    }
}

quint32 SeedFromEnvironment()
{
    bool given = false;
    const uint seed = qEnvironmentVariableIntValue("OMSEL_SEED", &given);
    return given ? seed : 20'240'601u;
}

} // namespace

class TestFiabilite : public QObject
{
    Q_OBJECT

private slots:
    void randomInputsKeepTheGameSound();
    void nameBoxKeepsOneCleanLine_data();
    void nameBoxKeepsOneCleanLine();
    void winnerNameIsShownVerbatim_data();
    void winnerNameIsShownVerbatim();
    void faultInAHandlerIsReportedAndPlayGoesOn_data();
    void faultInAHandlerIsReportedAndPlayGoesOn();
    void closingTheWindowReleasesIt_data();
    void closingTheWindowReleasesIt();
    void monotonicClockReadingsNeverBlockPlay_data();
    void monotonicClockReadingsNeverBlockPlay();
    void systemClockIsTheMonotonicOne();
    void burstOfPressesPlaysOneMoveAtATime_data();
    void burstOfPressesPlaysOneMoveAtATime();
};

// Set OMSEL_SEED to replay a run. The real timer is silenced so that only the run's own ticks
// blink the hover token, and a seed replays the same run.
void TestFiabilite::randomInputsKeepTheGameSound()
{
    constexpr int Inputs = 100'000;
    const quint32 seed = SeedFromEnvironment();
    qInfo("%d random inputs from seed %u", Inputs, seed);
    GameWindow window;
    const QSignalBlocker silentTimer(window.Form().Timer);
    MessageBoxWatcher watcher;
    RandomPlay play(window.Form(), window.Runtime(), watcher, seed);

    for (int input = 1; input <= Inputs; ++input) {
        const QString problem = play.Step();
        if (!problem.isEmpty()) {
            QFAIL(qPrintable(QStringLiteral("seed %1, input #%2: %3\nLatest inputs:\n%4")
                                     .arg(seed)
                                     .arg(input)
                                     .arg(problem, play.History())));
        }
    }
    qInfo("%d moves in %d games, %lld ends announced", play.Moves(), play.Games(),
          static_cast<long long>(play.Announced()));
    QVERIFY(play.Moves() > Inputs / 20);
    QVERIFY(play.Announced() > play.Games() / 4);
}

void TestFiabilite::nameBoxKeepsOneCleanLine_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("kept");
    const auto row
            = [](const char *tag, const char *route, const QString &held, const QString &entered,
                 const QString &kept) { QTest::newRow(tag) << route << held << entered << kept; };
    const auto same = [&row](const char *tag, const QString &name, const char *route = "Ctrl+V") {
        row(tag, route, QString(), name, name);
    };
    same("bold markup", QStringLiteral("<b>x</b>"));
    same("image markup", QStringLiteral("<img src=x>"));
    same("entities", QStringLiteral("&lt;b&gt; &amp;"));
    same("right-to-left, typed", QStringLiteral("שלום עולם"), "typed");
    same("mixed directions", QStringLiteral("abc אבג 123"));
    same("direction override", QStringLiteral("\u202Eevil\u202C"));
    same("emoji, typed", QStringLiteral("😀🎉"), "typed");
    same("emoji family", QStringLiteral("👨\u200D👩\u200D👧"));
    same("combining marks", QStringLiteral("Ze\u0301\u0302\u0303\u0304d"));
    same("whitespace only", QStringLiteral("   "));
    const QString none;
    row("control characters", "Ctrl+V", none, QStringLiteral("a\tb\001c\033"),
        QStringLiteral("abc"));
    row("line breaks", "Ctrl+V", none, QStringLiteral("Ann\r\nBob\nCy"), QStringLiteral("Ann"));
    const QString bob = QStringLiteral("Bob");
    row("vertical tab", "Ctrl+V", none, QStringLiteral("Bob\vCy"), bob);
    row("form feed", "Ctrl+V", none, QStringLiteral("Bob\fCy"), bob);
    row("next line", "Ctrl+V", none, QStringLiteral("Bob\u0085Cy"), bob);
    row("paragraph separator", "Ctrl+V", none, QStringLiteral("Bob\u2029Cy"), bob);
    row("null character", "Ctrl+V", none, QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
        QStringLiteral("ab"));
    row("long paste", "Ctrl+V", none, QStringLiteral("abcdefghijklmnopqrstuvwxyz"),
        QStringLiteral("abcdefghijklmnopqrst"));
    row("long paste of emoji", "Ctrl+V", none, QStringLiteral("😀").repeated(12),
        QStringLiteral("😀").repeated(10));
    row("emoji across the limit", "Ctrl+V", none, QString(19, u'x') + QStringLiteral("😀"),
        QString(19, u'x'));

    // Pasted after a name the box holds.
    const QString ann = QStringLiteral("Ann");
    const QString lines = QStringLiteral("Line1\nLine2\r\nLine3");
    row("lines, Ctrl+V", "Ctrl+V", ann, lines, QStringLiteral("AnnLine1"));
    row("lines, Shift+Insert", "Shift+Insert", ann, lines, QStringLiteral("AnnLine1"));
    row("lines, menu", "menu", ann, lines, QStringLiteral("AnnLine1"));
    row("line breaks first", "Ctrl+V", ann, QString(1000, u'\n') + QStringLiteral("Late"), ann);
    row("line separator", "menu", ann, QStringLiteral("Bob\u2028Cy"), QStringLiteral("AnnBob"));
    row("control characters after a name", "Ctrl+V", ann,
        QStringLiteral("\tB") + QChar(0) + QStringLiteral("o\033b\177"), QStringLiteral("AnnBob"));
    row("limit after the controls", "Ctrl+V", ann,
        QString(30, u'\t') + QStringLiteral("abcdefghijklmnopqrstuvwxyz"),
        QStringLiteral("Annabcdefghijklmnopq"));
}

// Whatever comes into a name box, typed key by key or pasted by either shortcut or its menu,
// after the name it holds: the box keeps at most 20 UTF-16 units, never half a character, and of
// a paste only the first line without control characters.
void TestFiabilite::nameBoxKeepsOneCleanLine()
{
    QFETCH(QString, route);
    QFETCH(QString, held);
    QFETCH(QString, entered);
    QFETCH(QString, kept);
    GameWindow window;
    for (vcl::TEdit *box : {window.Form().EditJoueur1, window.Form().EditJoueur2}) {
        box->setText(held);
        box->setFocus();
        Enter(*box, route, entered);
        QCOMPARE(box->text(), kept);
        QVERIFY(box->text().size() <= 20);
    }
}

void TestFiabilite::winnerNameIsShownVerbatim_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("bold markup") << QStringLiteral("<b>x</b>");
    QTest::newRow("entities") << QStringLiteral("&lt;b&gt; &amp;");
    QTest::newRow("right-to-left") << QStringLiteral("שלום עולם");
    QTest::newRow("direction override") << QStringLiteral("\u202Eevil\u202C");
    QTest::newRow("emoji and combining marks") << QStringLiteral("👨\u200D👩\u200D👧 Ze\u0301d");
    QTest::newRow("whitespace only") << QStringLiteral("   ");
}

// Each player wins a game under the name in both boxes: the winner's message shows the name
// exactly, as plain text, and the board still draws its tokens.
void TestFiabilite::winnerNameIsShownVerbatim()
{
    QFETCH(QString, name);
    GameWindow window;
    MessageBoxWatcher watcher;
    QList<Qt::TextFormat> labelFormats;
    watcher.WhileOpen = [&labelFormats](QMessageBox &box) {
        for (const QLabel *label : box.findChildren<QLabel *>()) {
            if (label->text() == box.text()) {
                labelFormats.append(label->textFormat());
            }
        }
    };
    window.Form().EditJoueur1->setText(name);
    window.Form().EditJoueur2->setText(name);

    for (const int winner : {1, 2}) {
        window.NewGame(winner);
        window.PlayIn(QuickWin);
        QCOMPARE(watcher.Messages.size(), winner);
        QCOMPARE(watcher.Messages.last().Text, WinnerMessage(name));
        QCOMPARE(watcher.Messages.last().Format, Qt::PlainText);
        QCOMPARE(labelFormats, QList<Qt::TextFormat>(winner, Qt::PlainText));
    }
    QVERIFY(window.Form().isVisible());
    QCOMPARE(SoundnessProblem(window.Form(), true), QString());
    const QRect lastToken = window.Form().StringGrid->CellRect(0, Rows).translated(
            window.Form().StringGrid->mapTo(&window.Form(), QPoint()));
    QVERIFY2(DarkPixels(window.Form().grab().toImage(), lastToken) > 20,
             "the window no longer draws the board's tokens");
}

void TestFiabilite::faultInAHandlerIsReportedAndPlayGoesOn_data()
{
    using Service = FailingRuntime::Service;
    QTest::addColumn<Service>("service");
    QTest::addColumn<int>("callsLetThrough");
    QTest::addColumn<bool>("byNewGame");
    QTest::addColumn<bool>("moveStands");
    QTest::addColumn<QString>("failure");
    QTest::newRow("reseed for a new game")
            << Service::Reseed << 0 << true << false << "No seed to be had";
    QTest::newRow("draw of the first player")
            << Service::Draw << 0 << true << false << "Random generator unavailable";
    QTest::newRow("clock before a move")
            << Service::Clock << 0 << false << false << "Clock unavailable";
    // A press reads the clock once before the move; a fall into an empty column reads it at its
    // start and at each of its 7 pauses, and the press once more when the move is done.
    QTest::newRow("clock during a fall")
            << Service::Clock << 4 << false << false << "Clock unavailable";
    QTest::newRow("clock after a move")
            << Service::Clock << 9 << false << true << "Clock unavailable";
    // A token falling into an empty column pauses 7 times.
    QTest::newRow("first pause of a fall")
            << Service::Pause << 0 << false << false << "Pause interrupted";
    QTest::newRow("pause in mid-fall")
            << Service::Pause << 3 << false << false << "Pause interrupted";
    QTest::newRow("last pause of a fall")
            << Service::Pause << 6 << false << false << "Pause interrupted";
}

// A fault inside a handler shows an error box; the input it interrupted leaves the board as it
// was, or complete when the fault comes after the move; the next move plays.
void TestFiabilite::faultInAHandlerIsReportedAndPlayGoesOn()
{
    QFETCH(FailingRuntime::Service, service);
    QFETCH(int, callsLetThrough);
    QFETCH(bool, byNewGame);
    QFETCH(bool, moveStands);
    QFETCH(QString, failure);
    FailingRuntime runtime;
    GameWindow window(runtime);
    MessageBoxWatcher watcher;
    window.NewGame(1);
    window.PlayIn({0, 1});
    window.PointAt(3);
    runtime.Advance(500ms);
    QStringList expected = PictureOf(window.Plateau());
    int mover = 1;
    if (moveStands) {
        PutToken(expected, QPoint(3, Rows - 1), 1);
        mover = 2;
    }
    const int left = window.Plateau().Joueur(1).PionsRestants() - (moveStands ? 1 : 0);

    runtime.Fail(service, callsLetThrough);
    if (byNewGame) {
        window.NewGame(2);
    } else {
        window.Press();
    }

    QCOMPARE(watcher.Messages.size(), 1);
    QCOMPARE(watcher.Messages[0].Icon, QMessageBox::Critical);
    QCOMPARE(watcher.Messages[0].Text, failure);
    QStringList wrong;
    if (PictureOf(window.Plateau()) != expected) {
        wrong.append(
                QStringLiteral("the board holds\n%1").arg(PictureOf(window.Plateau()).join(u'\n')));
    }
    if (PictureShown(*window.Form().StringGrid) != expected) {
        wrong.append(QStringLiteral("the grid shows\n%1")
                             .arg(PictureShown(*window.Form().StringGrid).join(u'\n')));
    }
    if (window.Plateau().JoueurCourant() != mover) {
        wrong.append(QStringLiteral("player %1 is to move").arg(window.Plateau().JoueurCourant()));
    }
    if (window.Plateau().Joueur(1).PionsRestants() != left) {
        wrong.append(QStringLiteral("player 1 has %1 tokens left")
                             .arg(window.Plateau().Joueur(1).PionsRestants()));
    }
    QVERIFY2(wrong.isEmpty(),
             qPrintable(QStringLiteral("expected\n%1\n").arg(expected.join(u'\n'))
                        + wrong.join(u'\n')));

    runtime.Advance(500ms);
    window.Press();
    PutToken(expected, QPoint(3, LandingRow(expected, 3)), mover);
    QCOMPARE(PictureOf(window.Plateau()), expected);
    QCOMPARE(window.Plateau().JoueurCourant(), 3 - mover);
    QCOMPARE(SoundnessProblem(window.Form(), true), QString());
    QCOMPARE(watcher.Messages.size(), 1);
}

void TestFiabilite::closingTheWindowReleasesIt_data()
{
    QTest::addColumn<bool>("whileAnnounced");
    QTest::addColumn<bool>("deleteLater");
    QTest::newRow("closed in the middle of a game") << false << false;
    QTest::newRow("closed while the winner's box is open") << true << false;
    QTest::newRow("deleted later while the winner's box is open") << true << true;
}

// A window of its own, as the program owns it, played from the keyboard. Closing hides it and
// lets the handler that opened the box finish; deleting it then, or asking from inside the box
// for its deletion later, releases every control once that handler has returned.
void TestFiabilite::closingTheWindowReleasesIt()
{
    QFETCH(bool, whileAnnounced);
    QFETCH(bool, deleteLater);
    FakeRuntime runtime;
    auto *form = new TFMain;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QList<QPointer<QObject>> objects {form};
    for (QObject *child : form->findChildren<QObject *>()) {
        objects.append(child);
    }
    MessageBoxWatcher watcher;
    watcher.WhileOpen = [&](QMessageBox &) {
        if (deleteLater) {
            form->deleteLater();
        } else {
            form->close();
        }
    };
    const auto playIn = [&](int column) {
        runtime.Advance(500ms);
        QTest::keyClick(form->StringGrid, Qt::Key(Qt::Key_1 + column));
        QTest::keyClick(form->StringGrid, Qt::Key_Space);
    };
    runtime.Draws = {0};
    QTest::mouseClick(form->ButtonNouvellePartie, Qt::LeftButton);
    for (const int column : {0, 1, 0, 1, 0, 1}) {
        playIn(column);
    }
    if (whileAnnounced) {
        playIn(0);
        QCOMPARE(watcher.Messages.size(), 1);
        QCOMPARE(form->Plateau()->JoueurCourant(), 0);
    } else {
        QVERIFY(form->close());
    }
    QCOMPARE(SoundnessProblem(*form, true), QString());
    if (!deleteLater) {
        QVERIFY(!form->isVisible());
        delete form;
    }

    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(objects.begin(), objects.end(),
                                         [](const auto &object) { return object.isNull(); }),
                             Timeout);
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        QVERIFY(!qobject_cast<QMessageBox *>(widget));
    }
}

void TestFiabilite::monotonicClockReadingsNeverBlockPlay_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("gap");
    QTest::newRow("the gap after the move") << qint64(1'000'000) << qint64(100);
    QTest::newRow("a day after the move") << qint64(1'000'000) << qint64(86'400'000);
    QTest::newRow("a clock at its origin") << qint64(0) << qint64(100);
    QTest::newRow("a clock centuries on") << (qint64(1) << 52) << qint64(100);
}

// The program measures the gap between moves on the monotonic clock, which a change of the
// wall clock leaves alone: whatever its reading, a press the gap after a move plays.
void TestFiabilite::monotonicClockReadingsNeverBlockPlay()
{
    QFETCH(qint64, start);
    QFETCH(qint64, gap);
    FakeRuntime runtime;
    runtime.Advance(milliseconds(start) - runtime.MonotonicNow());
    GameWindow window(runtime);
    window.NewGame(1);
    window.PointAt(2);
    window.Press();
    QCOMPARE(window.Plateau().Case(2, Rows - 1), 1);

    runtime.Advance(milliseconds(gap));
    window.PointAt(4);
    window.Press();
    QCOMPARE(window.Plateau().Case(4, Rows - 1), 2);
    QCOMPARE(window.Plateau().JoueurCourant(), 1);
}

// The seam's system clock is the steady one, not the wall clock: far apart on any system, the
// steady clock counting from boot.
void TestFiabilite::systemClockIsTheMonotonicOne()
{
    using std::chrono::duration_cast;
    vcl::TRuntime system;
    const auto before
            = duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    const milliseconds reading = system.MonotonicNow();
    const auto after
            = duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    QVERIFY(before <= reading && reading <= after);
}

void TestFiabilite::burstOfPressesPlaysOneMoveAtATime_data()
{
    QTest::addColumn<QString>("clock");
    QTest::newRow("clock standing still") << "still";
    QTest::newRow("clock moving on at each reading") << "running";
    QTest::newRow("system clock") << "system";
}

// A thousand presses, each after a move of the pointer to a random column, posted at once: the
// queue delivers them as fast as it can. No two moves come within the gap, and the board stays
// sound and refereed; with a still clock, a single move plays.
void TestFiabilite::burstOfPressesPlaysOneMoveAtATime()
{
    QFETCH(QString, clock);
    constexpr int Presses = 1000;
    const std::unique_ptr<FakeRuntime> fake = clock == QStringLiteral("running")
            ? std::make_unique<RunningClockRuntime>()
            : std::make_unique<FakeRuntime>();
    GameWindow window(*fake);
    std::optional<WatchedSystemRuntime> system;
    if (clock == QStringLiteral("system")) {
        system.emplace();
    }
    FallWatch falls(window.Form().StringGrid, [&] {
        return system ? system->MonotonicNow() : fake->FakeRuntime::MonotonicNow();
    });
    fake->OnSleep = [&] { falls.Paused(fake->Pauses.back()); };
    if (system) {
        system->OnSleep = [&](int length) { falls.Paused(length); };
    }
    window.NewGame(1);
    const int first = window.Plateau().JoueurCourant();
    MessageBoxWatcher watcher;

    std::mt19937 random(11);
    const auto draw = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    static const std::array<Qt::MouseButton, 3> buttons {Qt::LeftButton, Qt::RightButton,
                                                         Qt::MiddleButton};
    QWidget *grid = window.Form().StringGrid;
    for (int press = 0; press < Presses; ++press) {
        const QPointF at(draw(0, grid->width() - 1), draw(1, grid->height() - 1));
        const QPointF global = grid->mapToGlobal(at);
        const Qt::MouseButton button = buttons[draw(0, 2)];
        QCoreApplication::postEvent(
                grid,
                new QMouseEvent(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, {}));
        QCoreApplication::postEvent(
                grid, new QMouseEvent(QEvent::MouseButtonPress, at, global, button, button, {}));
        QCoreApplication::postEvent(
                grid,
                new QMouseEvent(QEvent::MouseButtonRelease, at, global, button, Qt::NoButton, {}));
    }
    QTRY_COMPARE_WITH_TIMEOUT(falls.Presses(), Presses, Timeout);

    qInfo("%d moves", falls.Moves());
    QVERIFY2(falls.Problem().isEmpty(), qPrintable(falls.Problem()));
    QCOMPARE(SoundnessProblem(window.Form(), true), QString());
    const QStringList board = PictureOf(window.Plateau());
    const int tokens = TokensOf(board, 1) + TokensOf(board, 2);
    QCOMPARE(tokens, falls.Moves());
    const QList<LineOfFour> lines = LinesOfFour(board);
    const bool ended = !lines.isEmpty() || tokens == Columns * Rows;
    QCOMPARE(window.Plateau().JoueurCourant() == 0, ended);
    QCOMPARE(watcher.Messages.size(), ended ? 1 : 0);
    if (!lines.isEmpty()) {
        const int winner = lines.first().Player;
        const vcl::TEdit *box = winner == 1 ? window.Form().EditJoueur1 : window.Form().EditJoueur2;
        QCOMPARE(watcher.Messages[0].Text, WinnerMessage(box->text()));
        QVERIFY(std::all_of(lines.begin(), lines.end(),
                            [winner](const LineOfFour &line) { return line.Player == winner; }));
    } else if (ended) {
        QCOMPARE(watcher.Messages[0].Text, DrawMessage());
    }
    if (clock == QStringLiteral("still")) {
        QCOMPARE(tokens, 1);
        QCOMPARE(TokensOf(board, first), 1);
    } else if (clock == QStringLiteral("running")) {
        QVERIFY(falls.Moves() >= 2);
    }
}

QTEST_MAIN(TestFiabilite)
#include "tst_fiabilite.moc"
