// SPDX-License-Identifier: GPL-3.0-or-later
// The real program in a Wayland desktop session, as most users of GNOME and Plasma have one: the
// compositor (named in OMSEL_COMPOSITOR, started around the test by with-wayland-session.sh)
// manages the windows, the program runs through XWayland, and every click and key goes through
// the compositor, which moves the keyboard between windows as it sees them. Beside it, another
// program: a native Wayland window, or an X one. The test itself is an X client, to ask the X
// server what it knows of the program's windows. Each test starts the program afresh; its path
// comes in OMSEL_PROGRAM.

#include "CompositorGame.h"
#include "CompositorInput.h"
#include "GameScreen.h"
#include "HeldProgram.h"
#include "OtherProgram.h"
#include "ScreenGame.h"
#include "XWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <linux/input-event-codes.h>

#include <memory>

namespace {

// Played to the win by the pointer: the first player's fourth token in the bottom row wins, in
// column 3; a game played through fills column 0, the other player's column 1.
constexpr int WinningColumn = 3;
constexpr int FilledColumn = 0;
// How much of the game's window the other program covers, at the window's top-left corner: a
// corner of the drop row, away from every point clicked, and away from the box. mutter marks a
// window as asking for attention only when something covers it. The game's window is read from
// what it holds itself, which XWayland keeps whole under a Wayland window.
constexpr QSize UnderTheOtherProgram(20, 20);

// How long the program is held for the compositor to give the other program the keyboard.
constexpr int HeldGrace = 3'000;

using Kind = OtherProgram::Kind;

QString KindName(Kind kind)
{
    return kind == Kind::Wayland ? QStringLiteral("native Wayland") : QStringLiteral("X");
}

} // namespace

class TestWayland : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void boxWaitsWhileTheUserIsAway_data();
    void boxWaitsWhileTheUserIsAway();
    void userComesBack_data();
    void userComesBack();
    void waitingBoxClosedByItsCloseButtonStaysClosed_data();
    void waitingBoxClosedByItsCloseButtonStaysClosed();
    void closingTheWindowIsRefusedWhileTheBoxWaits_data();
    void closingTheWindowIsRefusedWhileTheBoxWaits();
    void minimisedWindowComesBackWithItsGame();
    void wholeGameThroughTheCompositor_data();
    void wholeGameThroughTheCompositor();

private:
    // Each kind of other program, as a test's rows.
    static void OtherProgramRows();
    // Shows the other program of the test's row, and places the game's window with its corner
    // under it.
    QString BesideTheOtherProgram();
    // Plays a game to the last move, by the pointer, which wins a row at the bottom: its token
    // falls the whole height.
    QString PlayToTheLastMove();
    enum class Fall { NotYet, Falling, Landed };
    Fall WinningFall();
    // Makes the winning move and goes to the other program by a click while the token falls,
    // then finds the box that opens meanwhile.
    QString WinWhileAway(XWindow &box);
    // One try at it: *ordered tells whether the compositor moved the keyboard before the box
    // opened, which the test cannot force.
    QString TryToWinWhileAway(XWindow &box, bool *ordered);
    QString StartProgram();
    // Why the other program lost the keyboard or the keys typed there, empty when it has both.
    QString OtherKeepsTheKeyboard(const QString &typed);

    QTemporaryDir FRuntime;
    QProcess FProgram;
    XWindow FWindow;
    std::unique_ptr<CompositorInput> FInput;
    std::unique_ptr<CompositorGame> FGame;
    std::unique_ptr<OtherProgram> FOther;
};

void TestWayland::initTestCase()
{
    const QString program = qEnvironmentVariable("OMSEL_PROGRAM");
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program + " is not an executable"));
    QVERIFY2(QFileInfo(qEnvironmentVariable("OMSEL_KEY_WITNESS")).isExecutable(),
             "OMSEL_KEY_WITNESS names no executable");
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"), "No Wayland session");
    QString whyNot;
    FInput = ConnectCompositorInput(&whyNot);
    QVERIFY2(FInput, qPrintable(whyNot));
    FGame = std::make_unique<CompositorGame>(FWindow, *FInput);
    FWindow.SaveShotsIn(QDir::current());
    // A runtime directory of its own, as a session gives, and the session's Wayland display:
    // the program must still take X.
    QVERIFY(FRuntime.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), FRuntime.path());
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    FProgram.setProcessEnvironment(environment);
}

void TestWayland::init()
{
    X_VERIFY(StartProgram());
}

// Starts the program, and waits until its window is the active one, as it is once started.
QString TestWayland::StartProgram()
{
    FProgram.start(qEnvironmentVariable("OMSEL_PROGRAM"), {});
    if (!FProgram.waitForStarted()) {
        return FProgram.errorString();
    }
    FWindow.Gone = WhenEnded(FProgram);
    if (QString why = FWindow.Find(GameCaption(), WindowTimeout); !why.isEmpty()) {
        return why;
    }
    if (QString why = BecomesActive(FWindow.Id()); !why.isEmpty()) {
        return why;
    }
    return FWindow.Geometry().size() == GameClientSize
            ? QString()
            : QStringLiteral("the game's window is not of its size");
}

void TestWayland::cleanup()
{
    if (QTest::currentTestFailed()) {
        FWindow.Save(XWindow::Screen(QGuiApplication::primaryScreen()->geometry()),
                     QStringLiteral("failure"));
        FWindow.Save(FWindow.Contents(), QStringLiteral("failure-window-itself"));
    }
    FOther.reset();
    if (FProgram.state() != QProcess::NotRunning) {
        FProgram.kill();
        FProgram.waitForFinished();
    }
    if (const QByteArray output = FProgram.readAll() + FProgram.readAllStandardError();
        QTest::currentTestFailed() && !output.isEmpty()) {
        qInfo("The program's output:\n%s", output.constData());
    }
}

void TestWayland::OtherProgramRows()
{
    QTest::addColumn<Kind>("other");
    for (const Kind kind : {Kind::Wayland, Kind::X}) {
        QTest::newRow(qPrintable(QStringLiteral("beside a %1 program").arg(KindName(kind))))
                << kind;
    }
}

// A window of a Wayland session cannot place itself, and the compositor places a new one where
// it likes: the game's window, an X window, is moved by the window manager to the other
// program, as a user drags it.
QString TestWayland::BesideTheOtherProgram()
{
    QFETCH(Kind, other);
    FOther = MakeOtherProgram(other, QStringLiteral("Another program"));
    if (QString why = FOther->Show(*FInput); !why.isEmpty()) {
        return why;
    }
    const QPoint place = FOther->Place().bottomRight() + QPoint(1, 1)
            - QPoint(UnderTheOtherProgram.width(), UnderTheOtherProgram.height());
    const QRect wanted(place, GameClientSize);
    if (!QGuiApplication::primaryScreen()->geometry().contains(wanted)) {
        return QStringLiteral("the game's window cannot lie under the other program's corner, at "
                              "%1, %2, and on the screen")
                .arg(FOther->Place().x())
                .arg(FOther->Place().y());
    }
    // wmctrl places the frame's top-left corner.
    const QRect frame = FWindow.Frame();
    const QPoint framePlace = place - (FWindow.Geometry().topLeft() - frame.topLeft());
    if (QString why
        = RunTool(QStringLiteral("wmctrl"),
                  {QStringLiteral("-i"), QStringLiteral("-r"), QString::number(FWindow.Id()),
                   QStringLiteral("-e"),
                   QStringLiteral("0,%1,%2,-1,-1").arg(framePlace.x()).arg(framePlace.y())});
        !why.isEmpty()) {
        return why;
    }
    const bool moved = QTest::qWaitFor(
            [&] { return FWindow.Locate().isEmpty() && FWindow.Geometry() == wanted; },
            ScreenTimeout);
    if (!moved) {
        return QStringLiteral("the game's window is at %1, %2, not at %3, %4")
                .arg(FWindow.Geometry().x())
                .arg(FWindow.Geometry().y())
                .arg(place.x())
                .arg(place.y());
    }
    // Back to the game, as the user would be.
    return FGame->ClickIn(FWindow, EmptyPanel);
}

QString TestWayland::PlayToTheLastMove()
{
    if (QString why = FGame->Start(); !why.isEmpty()) {
        return why;
    }
    for (const int column : {0, 0, 1, 1, 2, 2}) {
        if (QString why = FGame->Play(column); !why.isEmpty()) {
            return why;
        }
    }
    return FGame->Play(WinningColumn, CompositorGame::By::Pointer, CompositorGame::Then::Returns);
}

// Where the winning token is: falling, once it has left the drop row; landed, once the column
// shows it in its cell.
TestWayland::Fall TestWayland::WinningFall()
{
    const Grid grid = ReadGrid(FWindow.Contents());
    bool landed = true;
    for (int row = 0; row < Rows; ++row) {
        landed = landed && grid[WinningColumn][row + 1] == FGame->Shown[WinningColumn][row];
    }
    if (landed) {
        return Fall::Landed;
    }
    return grid[WinningColumn][0] == Token::None ? Fall::Falling : Fall::NotYet;
}

// Now and then mutter does not move the keyboard to a Wayland window while the program is held,
// and the box may then open before it does: the game is played again from a fresh start, a few
// times at most. A box that opens while the game still has the keyboard rightly takes it.
QString TestWayland::WinWhileAway(XWindow &box)
{
    constexpr int tries = 3;
    for (int attempt = 1;; ++attempt) {
        bool ordered = true;
        const QString why = TryToWinWhileAway(box, &ordered);
        if (ordered || attempt == tries) {
            return why;
        }
        qInfo("Try %d: %s; the game starts again", attempt, qPrintable(why));
        FOther.reset();
        FProgram.kill();
        FProgram.waitForFinished();
        if (const QString notStarted = StartProgram(); !notStarted.isEmpty()) {
            return notStarted;
        }
    }
}

// The program is held still from the moment the winning token starts to fall until the
// compositor has given the other program the keyboard: the switch comes before the fall ends,
// however busy the machine. The program has taken its click in by then.
QString TestWayland::TryToWinWhileAway(XWindow &box, bool *ordered)
{
    if (QString why = BesideTheOtherProgram(); !why.isEmpty()) {
        return why;
    }
    if (QString why = PlayToTheLastMove(); !why.isEmpty()) {
        return why;
    }
    if (!QTest::qWaitFor([this] { return WinningFall() != Fall::NotYet; }, ScreenTimeout)) {
        return QStringLiteral("the winning token did not fall");
    }
    HeldProgram held(FProgram.processId());
    if (QString why = held.Held(); !why.isEmpty()) {
        return why;
    }
    if (WinningFall() != Fall::Falling || !XWindow::Named(BoxCaption()).isEmpty()) {
        return QStringLiteral("the winning token landed before the program could be held");
    }
    if (QString why = FInput->ClickAt(FOther->Place().center()); !why.isEmpty()) {
        return why;
    }
    // The compositor's choice shows to XWayland's window manager: the other program's X window
    // active, or none for a Wayland window.
    const auto movedThere = [this] { return XWindow::ActiveWindow() == FOther->XId(); };
    const bool movedWhileHeld = QTest::qWaitFor(movedThere, HeldGrace);
    if (QString why = held.Resume(); !why.isEmpty()) {
        return why;
    }
    // Now and then mutter waits for the held program before it moves the keyboard to a Wayland
    // window: the program goes on, and the keyboard must still move before the box opens.
    if (!movedWhileHeld) {
        qInfo("The compositor did not move the keyboard while the program was held");
        bool boxFirst = false;
        const auto movedOrBox = [&] {
            boxFirst = !movedThere() && !XWindow::Named(BoxCaption()).isEmpty();
            return boxFirst || movedThere();
        };
        if (!QTest::qWaitFor(movedOrBox, ScreenTimeout)) {
            return QStringLiteral("the compositor did not give the other program the keyboard "
                                  "on a click");
        }
        if (boxFirst) {
            *ordered = false;
            return QStringLiteral("the box opened before the compositor gave the other program "
                                  "the keyboard");
        }
    }
    if (!QTest::qWaitFor([this] { return FOther->HasKeyboard(); }, ScreenTimeout)) {
        return QStringLiteral("the other program did not get the keyboard on a click");
    }
    if (QString why = box.Find(BoxCaption(), ScreenTimeout); !why.isEmpty()) {
        return QStringLiteral("%1; the window shows\n%2")
                .arg(why, Describe(ReadGrid(FWindow.Contents())));
    }
    return FOther->HasKeyboard() ? QString()
                                 : QStringLiteral("the box took the keyboard as it opened");
}

QString TestWayland::OtherKeepsTheKeyboard(const QString &typed)
{
    if (!QTest::qWaitFor([&] { return FOther->Typed() == typed; }, ScreenTimeout)) {
        return QStringLiteral("the other program received \"%1\", not \"%2\"; it has %3the "
                              "keyboard, and the box is %4")
                .arg(FOther->Typed(), typed,
                     FOther->HasKeyboard() ? QString() : QStringLiteral("lost "),
                     XWindow::Named(BoxCaption()).isEmpty() ? QStringLiteral("gone")
                                                            : QStringLiteral("open"));
    }
    return FOther->HasKeyboard() ? QString()
                                 : QStringLiteral("the other program lost the keyboard");
}

void TestWayland::boxWaitsWhileTheUserIsAway_data()
{
    OtherProgramRows();
}

// The user makes the winning move and goes on in another program while the token falls: the box
// opens without taking the keyboard from it, and the game asks for the user's attention. What the
// user types there stays there.
void TestWayland::boxWaitsWhileTheUserIsAway()
{
    XWindow box;
    X_VERIFY(WinWhileAway(box));
    X_VERIFY(FInput->Type(QStringLiteral("abc\n")));
    X_VERIFY(OtherKeepsTheKeyboard(QStringLiteral("abc\n")));
    X_VERIFY(BoxStaysOpen(1000));
    QVERIFY2(FWindow.HasState("_NET_WM_STATE_DEMANDS_ATTENTION")
                     || box.HasState("_NET_WM_STATE_DEMANDS_ATTENTION"),
             "Neither the game's window nor its box asks for attention");
    X_VERIFY(OtherKeepsTheKeyboard(QStringLiteral("abc\n")));
}

void TestWayland::userComesBack_data()
{
    QTest::addColumn<Kind>("other");
    QTest::addColumn<QString>("by");
    for (const Kind kind : {Kind::Wayland, Kind::X}) {
        for (const char *by : {"window", "box", "ok"}) {
            QTest::newRow(qPrintable(
                    QStringLiteral("by the %1, beside a %2 program").arg(by, KindName(kind))))
                    << kind << QString::fromLatin1(by);
        }
    }
}

// Back from the other program by a click on the game's window or on the waiting box, beside its
// button: the box takes the keyboard, and the first click on OK dismisses it. Or straight on OK:
// that one click dismisses it, as on any box. Then a new game starts on an empty board.
void TestWayland::userComesBack()
{
    QFETCH(QString, by);
    XWindow box;
    X_VERIFY(WinWhileAway(box));
    X_VERIFY(box.Locate());
    QPoint ok;
    X_VERIFY(FindOkButtonInside(box, &ok));
    if (by != QLatin1String("ok")) {
        const bool byTheWindow = by == QLatin1String("window");
        X_VERIFY(FGame->ClickIn(byTheWindow ? FWindow : box,
                                byTheWindow ? EmptyPanel : QPoint(4, 4)));
        X_VERIFY(BecomesActive(box.Id()));
        X_VERIFY(BoxStaysOpen(500));
    }
    X_VERIFY(FGame->ClickIn(box, ok));
    QTRY_VERIFY2_WITH_TIMEOUT(XWindow::Named(BoxCaption()).isEmpty(),
                              "The box is still there after a click on OK", ScreenTimeout);
    X_VERIFY(FGame->WaitUntil(FGame->FinalBoard()));
    X_VERIFY(FGame->Start());
    QVERIFY2(XWindow::Named(BoxCaption()).isEmpty(), "The box came back");
    QCOMPARE(FOther->Typed(), QString());
}

void TestWayland::waitingBoxClosedByItsCloseButtonStaysClosed_data()
{
    OtherProgramRows();
}

// The user closes the waiting box through the window manager, as by the × of its title bar. That
// dismisses it: it does not come back, the window no longer asks for attention, and a new game
// starts.
void TestWayland::waitingBoxClosedByItsCloseButtonStaysClosed()
{
    XWindow box;
    X_VERIFY(WinWhileAway(box));
    X_VERIFY(RunTool(QStringLiteral("wmctrl"),
                     {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(box.Id())}));
    QTRY_VERIFY_WITH_TIMEOUT(XWindow::Named(BoxCaption()).isEmpty(), ScreenTimeout);
    QTRY_VERIFY2_WITH_TIMEOUT(!FWindow.HasState("_NET_WM_STATE_DEMANDS_ATTENTION"),
                              "The game's window still asks for attention", ScreenTimeout);
    X_VERIFY(FGame->ClickIn(FWindow, EmptyPanel));
    X_VERIFY(BecomesActive(FWindow.Id()));
    X_VERIFY(FGame->Start());
    QVERIFY2(XWindow::Named(BoxCaption()).isEmpty(), "The box came back");
}

void TestWayland::closingTheWindowIsRefusedWhileTheBoxWaits_data()
{
    OtherProgramRows();
}

// The user closes the game's window by its title bar while the box waits: the close is refused
// as long as the box is up; once it is dismissed, closing the window ends the program normally.
void TestWayland::closingTheWindowIsRefusedWhileTheBoxWaits()
{
    XWindow box;
    X_VERIFY(WinWhileAway(box));
    const QStringList close {QStringLiteral("-i"), QStringLiteral("-c"),
                             QString::number(FWindow.Id())};
    X_VERIFY(RunTool(QStringLiteral("wmctrl"), close));
    X_VERIFY(BoxStaysOpen(1000));
    QCOMPARE(FProgram.state(), QProcess::Running);
    QCOMPARE(XWindow::Named(GameCaption()), QList<xcb_window_t> {FWindow.Id()});

    X_VERIFY(box.Locate());
    QPoint ok;
    X_VERIFY(FindOkButtonInside(box, &ok));
    X_VERIFY(FGame->ClickIn(box, ok));
    QTRY_VERIFY_WITH_TIMEOUT(XWindow::Named(BoxCaption()).isEmpty(), ScreenTimeout);
    X_VERIFY(RunTool(QStringLiteral("wmctrl"), close));
    QVERIFY2(FProgram.waitForFinished(ExitTimeout), "The program did not end");
    QCOMPARE(FProgram.exitStatus(), QProcess::NormalExit);
    QCOMPARE(FProgram.exitCode(), 0);
}

// The user minimises the window during a game and brings it back: the board is as it was, the
// same player moves next, and the game goes on. mutter keeps the window as it is, as the window
// asks not to be minimised.
void TestWayland::minimisedWindowComesBackWithItsGame()
{
    X_VERIFY(FGame->Start());
    for (const int column : {0, 1, 0}) {
        X_VERIFY(FGame->Play(column));
    }
    X_VERIFY(RunTool(QStringLiteral("xdotool"),
                     {QStringLiteral("windowminimize"), QString::number(FWindow.Id())}));
    if (qEnvironmentVariable("OMSEL_COMPOSITOR") != QLatin1String("mutter")) {
        QTRY_VERIFY2_WITH_TIMEOUT(FWindow.HasState("_NET_WM_STATE_HIDDEN"),
                                  "The compositor did not minimise the window", ScreenTimeout);
        X_VERIFY(FWindow.Activate());
    }
    QTRY_VERIFY2_WITH_TIMEOUT(!FWindow.HasState("_NET_WM_STATE_HIDDEN"),
                              "The window did not come back", ScreenTimeout);
    X_VERIFY(FWindow.Locate());
    const auto asLeft = [this](const QImage &image) {
        return Mismatch(ReadGrid(image), FGame->Shown, Hovering({Token::X, Token::O}));
    };
    X_VERIFY(Reason(QStringLiteral("back from minimised"), FGame->WaitUntil(asLeft)));
    if (qEnvironmentVariable("OMSEL_COMPOSITOR") == QLatin1String("kwin")) {
        // kwin gives a window it brings back none of the pointer's moves over it until the
        // pointer has entered it anew: it leaves the window for the screen's empty corner.
        X_VERIFY(FInput->MoveTo(QPoint(0, 0)));
    }
    X_VERIFY(FGame->Play(1));
    X_VERIFY(FGame->Play(2));
}

void TestWayland::wholeGameThroughTheCompositor_data()
{
    QTest::addColumn<CompositorGame::By>("by");
    QTest::newRow("by the pointer") << CompositorGame::By::Pointer;
    QTest::newRow("by the keyboard") << CompositorGame::By::Keyboard;
}

// A whole game to a win, every move given through the compositor; Return dismisses the box, and
// the board shows the game and its winning line until a new game empties it. By the keyboard,
// the first move is a click, which gives the board the keyboard.
void TestWayland::wholeGameThroughTheCompositor()
{
    QFETCH(CompositorGame::By, by);
    X_VERIFY(FGame->Start());
    X_VERIFY(FGame->Play(3));
    for (const int column : {0, 1, 0, 1, 0, 1}) {
        X_VERIFY(FGame->Play(column, by));
    }
    X_VERIFY(FGame->Play(FilledColumn, by, CompositorGame::Then::Wins));
    XWindow box;
    X_VERIFY(box.Find(BoxCaption(), ScreenTimeout));
    X_VERIFY(BecomesActive(box.Id()));
    X_VERIFY(FInput->Key(KEY_ENTER));
    QTRY_VERIFY2_WITH_TIMEOUT(XWindow::Named(BoxCaption()).isEmpty(),
                              "The box is still there after Return", ScreenTimeout);
    X_VERIFY(FGame->WaitUntil(FGame->FinalBoard()));
    X_VERIFY(FGame->Start());
}

QTEST_MAIN(TestWayland)
#include "tst_wayland.moc"
