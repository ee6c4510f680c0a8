// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on a desktop as its users have one: under a window manager (named in
// OMSEL_WINDOW_MANAGER, started next to the X server by the test support), beside another
// program, the test's own window that keeps what is typed into it. Each test starts the program
// afresh; its path comes in OMSEL_PROGRAM.

#include "DesktopScreen.h"
#include "GameScreen.h"
#include "HeldProgram.h"
#include "Referee.h"
#include "ScreenGame.h"
#include "TypingWindow.h"
#include "XWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// The first player fills column 0, the other column 1: the first player's fourth token wins.
constexpr int WinningColumn = 0;

QStringList Click()
{
    return {QStringLiteral("click"), QStringLiteral("1")};
}

// Why a box is not the game's modal box, as window managers that attach such boxes to their
// window need it: modal, and transient for the window. Empty when it is.
QString ModalFor(const XWindow &box, const XWindow &window)
{
    if (!box.HasState("_NET_WM_STATE_MODAL")) {
        return QStringLiteral("the box is not modal to the window manager");
    }
    const QList<quint32> owner = box.Property("WM_TRANSIENT_FOR", "WINDOW");
    if (owner != QList<quint32> {window.Id()}) {
        return QStringLiteral("the box is not transient for the game's window");
    }
    return {};
}

// Waits until the window manager has handled every request sent to it so far. It handles them
// in turn, so once a harmless change asked for after them shows on a window, they are done.
QString WindowManagerCaughtUp(const XWindow &marked)
{
    const QString id = QString::number(marked.Id());
    for (const bool added : {true, false}) {
        const QString change
                = added ? QStringLiteral("add,skip_pager") : QStringLiteral("remove,skip_pager");
        if (QString why = RunTool(QStringLiteral("wmctrl"), {"-i", "-r", id, "-b", change});
            !why.isEmpty()) {
            return why;
        }
        const bool done = QTest::qWaitFor(
                [&] { return marked.HasState("_NET_WM_STATE_SKIP_PAGER") == added; },
                ScreenTimeout);
        if (!done) {
            return QStringLiteral("the window manager did not answer a request to %1").arg(change);
        }
    }
    return {};
}

} // namespace

class TestBureau : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void boxOpensCentredWithItsWholeCaption();
    void boxWaitsWhileTheUserIsInAnotherProgram();
    void waitingBoxClosedByTheWindowManagerStaysClosed();
    void closingTheWindowWhileTheBoxIsUp_data();
    void closingTheWindowWhileTheBoxIsUp();
    void waitingBoxTakesTheFirstClickOnOk();
    void waitingBoxComesBackOnAClick();
    void windowOffersCaptionAndCloseOnly();
    void windowKeepsItsSize_data();
    void windowKeepsItsSize();
    void minimisedWindowComesBackWithItsGame();
    void destroyedWindowEndsTheProgram_data();
    void destroyedWindowEndsTheProgram();

private:
    // Plays a game to the last move, made by xdotool steps, after the test's own step if any.
    QString PlayToTheLastMove(const QStringList &lastSteps,
                              const ScreenGame::Step &justBefore = {});
    // Makes the winning move and goes to the other program while the token falls, then finds
    // the box that opens meanwhile.
    QString WinWhileAway(XWindow &box);
    // What the program wrote on its error output since it was last asked.
    QString NewErrorOutput();

    QTemporaryDir FRuntime;
    QProcess FProgram;
    XWindow FWindow;
    ScreenGame FGame {FWindow};
    std::unique_ptr<TypingWindow> FOther;
    XWindow FOtherWindow;
};

void TestBureau::initTestCase()
{
    const QString program = qEnvironmentVariable("OMSEL_PROGRAM");
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program + " is not an executable"));
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QString manager;
    X_VERIFY(RunTool(QStringLiteral("wmctrl"), {QStringLiteral("-m")}, &manager));
    QVERIFY2(manager.contains(qEnvironmentVariable("OMSEL_WINDOW_MANAGER"), Qt::CaseInsensitive),
             qPrintable(QStringLiteral("Another window manager runs: ") + manager));

    FOther = std::make_unique<TypingWindow>(QStringLiteral("Another program"));
    // Over a corner of the game's window, as another program often is: GNOME's window manager
    // marks a window as asking for attention only when it is out of full view.
    FOther->setPosition(850, 400);
    FOther->show();
    QVERIFY(QTest::qWaitForWindowExposed(FOther.get()));
    FOtherWindow.SetId(xcb_window_t(FOther->winId()));
    FWindow.SaveShotsIn(QDir::current());
    // A runtime directory of its own, as a session gives: Qt says nothing of it then.
    QVERIFY(FRuntime.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), FRuntime.path());
    FProgram.setProcessEnvironment(environment);
}

// Starts the program, and waits until its window is the active one, as it is once started.
void TestBureau::init()
{
    FProgram.start(qEnvironmentVariable("OMSEL_PROGRAM"), {});
    QVERIFY2(FProgram.waitForStarted(), qPrintable(FProgram.errorString()));
    FWindow.Gone = WhenEnded(FProgram);
    X_VERIFY(FWindow.Find(GameCaption(), WindowTimeout));
    X_VERIFY(BecomesActive(FWindow.Id()));
    QCOMPARE(FWindow.Geometry().size(), GameClientSize);
    NewErrorOutput();
}

void TestBureau::cleanup()
{
    if (QTest::currentTestFailed()) {
        FWindow.Save(XWindow::Screen(QGuiApplication::primaryScreen()->geometry()),
                     QStringLiteral("failure"));
        FWindow.Save(FWindow.Contents(), QStringLiteral("failure-window-itself"));
    }
    if (FProgram.state() != QProcess::NotRunning) {
        FProgram.kill();
        FProgram.waitForFinished();
    }
    if (const QByteArray output = FProgram.readAll() + FProgram.readAllStandardError();
        QTest::currentTestFailed() && !output.isEmpty()) {
        qInfo("The program's output:\n%s", output.constData());
    }
}

QString TestBureau::PlayToTheLastMove(const QStringList &lastSteps,
                                      const ScreenGame::Step &justBefore)
{
    if (QString why = FGame.Start(); !why.isEmpty()) {
        return why;
    }
    for (const int column : {0, 1, 0, 1, 0, 1}) {
        if (QString why = FGame.Play(column); !why.isEmpty()) {
            return why;
        }
    }
    return FGame.Play(WinningColumn, lastSteps, ScreenGame::Then::Returns, justBefore);
}

// The program is held still from just before the winning click until the window manager names
// the other program active: the switch comes before the fall ends, however busy the machine.
QString TestBureau::WinWhileAway(XWindow &box)
{
    const QString other = QString::number(FOtherWindow.Id());
    std::optional<HeldProgram> held;
    const auto hold = [&] { return held.emplace(FProgram.processId()).Held(); };
    if (QString why = PlayToTheLastMove(Click() << QStringLiteral("windowactivate") << other, hold);
        !why.isEmpty()) {
        return why;
    }
    if (QString why = BecomesActive(FOtherWindow.Id()); !why.isEmpty()) {
        return why;
    }
    if (QString why = held->Resume(); !why.isEmpty()) {
        return why;
    }
    if (QString why = box.Find(BoxCaption(), ScreenTimeout); !why.isEmpty()) {
        return why;
    }
    return XWindow::ActiveWindow() == FOtherWindow.Id()
            ? QString()
            : QStringLiteral("the other program did not stay the active one");
}

QString TestBureau::NewErrorOutput()
{
    return QString::fromLocal8Bit(FProgram.readAllStandardError());
}

// The first box of the program's run opens centred over the game's window, frame included, as
// later ones do, and the window manager has room to show its whole caption.
void TestBureau::boxOpensCentredWithItsWholeCaption()
{
    // As drawn centred on both an even and an odd width: the box's may be either.
    QList<QImage> captions;
    for (const int width : {600, 601}) {
        QImage caption;
        X_VERIFY(DrawnCaption(BoxCaption(), width, &caption));
        FWindow.Save(caption, QStringLiteral("caption-as-drawn-%1").arg(width));
        captions.append(caption);
    }
    X_VERIFY(PlayToTheLastMove(Click()));
    XWindow box;
    X_VERIFY(box.Find(BoxCaption(), ScreenTimeout));
    X_VERIFY(BecomesActive(box.Id()));
    X_VERIFY(ModalFor(box, FWindow));
    const QRect frame = FWindow.Frame();
    const QRect boxFrame = box.Frame();
    const QPoint off = boxFrame.center() - frame.center();
    QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1,
             qPrintable(QStringLiteral("the box's frame %1,%2 %3x%4 is off the window's centre "
                                       "by %5, %6 pixels")
                                .arg(boxFrame.x())
                                .arg(boxFrame.y())
                                .arg(boxFrame.width())
                                .arg(boxFrame.height())
                                .arg(off.x())
                                .arg(off.y())));
    // Some window managers (mutter) draw the box as active a while after it is.
    QImage boxTitleBar;
    double match = 0;
    QString unsettled;
    [[maybe_unused]] const bool shown = QTest::qWaitFor(
            [&] {
                if (unsettled = Settled(TitleBar(box), &boxTitleBar); !unsettled.isEmpty()) {
                    return true;
                }
                match = std::min(BestMatch(boxTitleBar, captions.first()),
                                 BestMatch(boxTitleBar, captions.last()));
                return match <= SameText;
            },
            ScreenTimeout);
    FWindow.Save(boxTitleBar, QStringLiteral("box-title-bar"));
    X_VERIFY(Reason(QStringLiteral("the box's title bar"), unsettled));
    X_VERIFY(DismissBox(box));
    QVERIFY2(match <= SameText,
             qPrintable(QStringLiteral("the box's title bar does not show \"%1\" whole "
                                       "(difference %2)")
                                .arg(BoxCaption())
                                .arg(match)));
}

// The user makes the winning move and goes on in another program while the token falls: the box
// opens without taking the keyboard from it, and asks for the user's attention. What the user
// types there stays there. Back in the game, the user dismisses the box.
void TestBureau::boxWaitsWhileTheUserIsInAnotherProgram()
{
    XWindow box;
    X_VERIFY(WinWhileAway(box));
    X_VERIFY(FOtherWindow.Type(QStringLiteral("ok ")));
    X_VERIFY(FOtherWindow.Key(QStringLiteral("Return")));
    QTRY_COMPARE_WITH_TIMEOUT(FOther->Typed(), QStringLiteral("ok \n"), ScreenTimeout);
    QCOMPARE(XWindow::ActiveWindow(), FOtherWindow.Id());
    X_VERIFY(BoxStaysOpen(1000));
    QVERIFY2(FWindow.HasState("_NET_WM_STATE_DEMANDS_ATTENTION")
                     || box.HasState("_NET_WM_STATE_DEMANDS_ATTENTION"),
             "Neither the game's window nor its box asks for attention");

    // Back in the game, by its window: the box, shown again as the game's modal box, takes the
    // keys.
    X_VERIFY(FWindow.Steps({QStringLiteral("windowactivate"), QString::number(FWindow.Id())}));
    QVERIFY2(QTest::qWaitFor(
                     [] {
                         const QList<xcb_window_t> boxes = XWindow::Named(BoxCaption());
                         return boxes.size() == 1 && XWindow::ActiveWindow() == boxes.first();
                     },
                     ScreenTimeout),
             "The box did not become active once the game was");
    X_VERIFY(BoxStaysOpen(500));
    X_VERIFY(box.Find(BoxCaption(), ScreenTimeout));
    X_VERIFY(ModalFor(box, FWindow));
    X_VERIFY(DismissBox(box));
    QCOMPARE(FOther->Typed(), QStringLiteral("ok \n"));
}

// The box waits while the user is in another program; the user closes it through the window
// manager, as by the × of its title bar. That dismisses it: it does not come back, the window no
// longer asks for attention, and the game goes on.
void TestBureau::waitingBoxClosedByTheWindowManagerStaysClosed()
{
    XWindow box;
    X_VERIFY(WinWhileAway(box));
    X_VERIFY(RunTool(QStringLiteral("wmctrl"),
                     {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(box.Id())}));
    QTRY_VERIFY_WITH_TIMEOUT(XWindow::Named(BoxCaption()).isEmpty(), ScreenTimeout);
    QTRY_VERIFY2_WITH_TIMEOUT(!FWindow.HasState("_NET_WM_STATE_DEMANDS_ATTENTION"),
                              "The game's window still asks for attention", ScreenTimeout);
    X_VERIFY(FWindow.Activate());
    X_VERIFY(FGame.Start());
    QVERIFY2(XWindow::Named(BoxCaption()).isEmpty(), "The box came back");
    // The board is painted into the window itself, as before the box: painted through X windows
    // of their own, its panels could keep the last game's tokens on screen.
    QCOMPARE(FWindow.ChildWindows(), 0);
}

// The user closes the game's window by its title bar while the box is up, waiting or not: the
// close is refused as long as the box is up, and once it is dismissed, closing the window ends
// the program normally, saying nothing.
void TestBureau::closingTheWindowWhileTheBoxIsUp_data()
{
    QTest::addColumn<bool>("away");
    QTest::newRow("shown") << false;
    QTest::newRow("waiting") << true;
}

void TestBureau::closingTheWindowWhileTheBoxIsUp()
{
    QFETCH(bool, away);
    XWindow box;
    if (away) {
        X_VERIFY(WinWhileAway(box));
    } else {
        X_VERIFY(PlayToTheLastMove(Click()));
        X_VERIFY(box.Find(BoxCaption(), ScreenTimeout));
    }
    const QStringList close {QStringLiteral("-i"), QStringLiteral("-c"),
                             QString::number(FWindow.Id())};
    X_VERIFY(RunTool(QStringLiteral("wmctrl"), close));
    X_VERIFY(BoxStaysOpen(1000));
    QCOMPARE(FProgram.state(), QProcess::Running);
    QCOMPARE(XWindow::Named(GameCaption()), QList<xcb_window_t> {FWindow.Id()});

    X_VERIFY(DismissBox(box));
    X_VERIFY(RunTool(QStringLiteral("wmctrl"), close));
    QVERIFY2(FProgram.waitForFinished(ExitTimeout), "The program did not end");
    QCOMPARE(FProgram.exitStatus(), QProcess::NormalExit);
    QCOMPARE(FProgram.exitCode(), 0);
    QCOMPARE(NewErrorOutput(), QString());
}

// Back from another program, the user clicks the waiting box's OK button: that one click
// dismisses it, as on any box.
void TestBureau::waitingBoxTakesTheFirstClickOnOk()
{
    XWindow box;
    X_VERIFY(WinWhileAway(box));
    X_VERIFY(box.Locate());
    QPoint ok;
    X_VERIFY(FindOkButton(box, &ok));
    FWindow.Save(box.Shot(), QStringLiteral("waiting-box"));
    X_VERIFY(box.ClickAt(ok));
    QTRY_VERIFY2_WITH_TIMEOUT(XWindow::Named(BoxCaption()).isEmpty(),
                              "The box is still there after a click on OK", ScreenTimeout);
    X_VERIFY(FGame.Start());
    QVERIFY2(XWindow::Named(BoxCaption()).isEmpty(), "The box came back");
}

// Back from another program, the user clicks the waiting box beside its button, as on any window
// to go back to it: the box takes the keyboard, and Return answers it. Where the window manager
// does nothing on a click, the box comes back by its own doing.
void TestBureau::waitingBoxComesBackOnAClick()
{
    XWindow box;
    X_VERIFY(WinWhileAway(box));
    X_VERIFY(box.Locate());
    // The box's top left corner, away from its message and its button.
    X_VERIFY(box.ClickAt(QPoint(4, 4)));
    X_VERIFY(BecomesActive(box.Id()));
    X_VERIFY(box.Key(QStringLiteral("Return")));
    QTRY_VERIFY2_WITH_TIMEOUT(XWindow::Named(BoxCaption()).isEmpty(),
                              "The box is still there after Return", ScreenTimeout);
    X_VERIFY(FGame.Start());
}

// The window's frame offers what a fixed dialog frame offers under every window manager: its
// caption and the close button, neither minimising nor maximising.
void TestBureau::windowOffersCaptionAndCloseOnly()
{
    QTRY_VERIFY_WITH_TIMEOUT(FWindow.AllowedActions().contains(QStringLiteral("CLOSE")),
                             ScreenTimeout);
    const QStringList offered = FWindow.AllowedActions();
    // kwin and openbox leave out of their account what _MOTIF_WM_HINTS says of minimising: kwin
    // decides it by the window's type and whether it takes the keyboard, openbox keeps every
    // button. The window asks the same of every window manager.
    const QString manager = qEnvironmentVariable("OMSEL_WINDOW_MANAGER");
    const bool minimisesAnyway
            = manager == QLatin1String("kwin") || manager == QLatin1String("openbox");
    for (const char *action : {"MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT"}) {
        if (minimisesAnyway && qstrcmp(action, "MINIMIZE") == 0) {
            QEXPECT_FAIL("", "This window manager offers minimising whatever the window asks",
                         Continue);
        }
        QVERIFY2(!offered.contains(QLatin1String(action)),
                 qPrintable(QStringLiteral("The window manager offers %1 (%2)")
                                    .arg(QLatin1String(action), offered.join(QLatin1Char(' ')))));
    }
}

// Each request a window manager may make of a window: the fixed-size window stays as it is.
void TestBureau::windowKeepsItsSize_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("request");
    const auto state = [](const char *change) {
        return QStringList {QStringLiteral("-i"), QStringLiteral("-r"), QStringLiteral("%1"),
                            QStringLiteral("-b"), QLatin1String(change)};
    };
    QTest::newRow("fullscreen") << QStringLiteral("wmctrl") << state("add,fullscreen");
    QTest::newRow("maximised") << QStringLiteral("wmctrl")
                               << state("add,maximized_vert,maximized_horz");
}

void TestBureau::windowKeepsItsSize()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, request);
    const QRect before = FWindow.Frame();
    request.replaceInStrings(QStringLiteral("%1"), QString::number(FWindow.Id()));
    X_VERIFY(RunTool(tool, request));
    // Some window managers (kwin) take a while to answer when the machine is busy.
    X_VERIFY(WindowManagerCaughtUp(FOtherWindow));

    const auto asBefore = [&]() -> QString {
        if (QString why = FWindow.Locate(); !why.isEmpty()) {
            return why;
        }
        if (FWindow.Frame() != before) {
            const QRect now = FWindow.Geometry();
            return QStringLiteral("the window is now %1x%2 at %3,%4")
                    .arg(now.width())
                    .arg(now.height())
                    .arg(now.x())
                    .arg(now.y());
        }
        for (const char *state : {"_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_MAXIMIZED_VERT",
                                  "_NET_WM_STATE_MAXIMIZED_HORZ"}) {
            if (FWindow.HasState(state)) {
                return QStringLiteral("the window is in the state %1").arg(state);
            }
        }
        return Mismatch(ReadGrid(FWindow.Shot()), Board {}, EmptyDropRow());
    };
    // The window may take a moment to come back.
    QString why;
    if (!QTest::qWaitFor([&] { return (why = asBefore()).isEmpty(); }, ScreenTimeout)) {
        X_VERIFY(why);
    }
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1500) {
        X_VERIFY(Reason(QStringLiteral("after %1 ms").arg(clock.elapsed()), asBefore()));
        QTest::qWait(50);
    }
}

// The user minimises the window during a game and brings it back, as from a task bar or after
// showing the desktop: the board is as it was, the same player moves next, and the game goes on.
// mutter keeps the window as it is, as the window asks not to be minimised; the others minimise it
// whatever it asks.
void TestBureau::minimisedWindowComesBackWithItsGame()
{
    X_VERIFY(FGame.Start());
    for (const int column : {0, 1, 0}) {
        X_VERIFY(FGame.Play(column));
    }
    X_VERIFY(RunTool(QStringLiteral("xdotool"),
                     {QStringLiteral("windowminimize"), QString::number(FWindow.Id())}));
    if (qEnvironmentVariable("OMSEL_WINDOW_MANAGER") == QLatin1String("mutter")) {
        X_VERIFY(WindowManagerCaughtUp(FOtherWindow));
        QVERIFY2(!FWindow.HasState("_NET_WM_STATE_HIDDEN"), "mutter minimised the window");
    } else {
        QTRY_VERIFY2_WITH_TIMEOUT(FWindow.HasState("_NET_WM_STATE_HIDDEN"),
                                  "The window manager did not minimise the window", ScreenTimeout);
        X_VERIFY(FWindow.Activate());
        QTRY_VERIFY2_WITH_TIMEOUT(!FWindow.HasState("_NET_WM_STATE_HIDDEN"),
                                  "The window did not come back", ScreenTimeout);
    }
    // The window manager may place the window anew as it maps it again.
    const auto asLeft = [this](const QImage &shot) {
        const QRect was = FWindow.Geometry();
        if (QString why = FWindow.Locate(); !why.isEmpty() || FWindow.Geometry() != was) {
            return why.isEmpty() ? QStringLiteral("the window moved") : why;
        }
        return Mismatch(ReadGrid(shot), FGame.Shown, Hovering({Token::X, Token::O}));
    };
    X_VERIFY(Reason(QStringLiteral("back from minimised"), FWindow.WaitUntil(asLeft)));
    X_VERIFY(FGame.Play(1));
    X_VERIFY(FGame.Play(2));
}

// The game's window destroyed by another program: with no window left, the program ends, and
// says why in one line.
void TestBureau::destroyedWindowEndsTheProgram_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("idle") << QString();
    QTest::newRow("during a fall") << QStringLiteral("fall");
    QTest::newRow("with the box open") << QStringLiteral("box");
}

void TestBureau::destroyedWindowEndsTheProgram()
{
    QFETCH(QString, when);
    const QStringList destroy {QStringLiteral("windowclose"), QString::number(FWindow.Id())};
    if (when == QLatin1String("fall")) {
        X_VERIFY(PlayToTheLastMove(Click() << destroy));
    } else {
        if (when == QLatin1String("box")) {
            X_VERIFY(PlayToTheLastMove(Click()));
            XWindow box;
            X_VERIFY(box.Find(BoxCaption(), ScreenTimeout));
        }
        NewErrorOutput();
        X_VERIFY(FWindow.Steps(destroy));
    }
    QVERIFY2(FProgram.waitForFinished(ExitTimeout), "The program did not end");
    QCOMPARE(FProgram.exitStatus(), QProcess::NormalExit);
    QCOMPARE(FProgram.exitCode(), 1);
    const QString said = NewErrorOutput();
    static const QRegularExpression oneLine(
            QStringLiteral("^[^\n]*window[^\n]*destroyed[^\n]*\n$"));
    QVERIFY2(oneLine.match(said).hasMatch(),
             qPrintable(QStringLiteral("the program said:\n") + said));
}

QTEST_MAIN(TestBureau)
#include "tst_bureau.moc"
