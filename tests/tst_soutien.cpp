// SPDX-License-Identifier: GPL-3.0-or-later
// The test support's helpers that other tests trust to say when they could not do their part: a
// program held still, the screen waited on until it settles, and what became of a click. Each is
// tried where it must refuse, on an X server of the test's own.

#include "DesktopScreen.h"
#include "HeldProgram.h"
#include "RootClicks.h"
#include "XWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// How long the areas that never settle are watched.
constexpr int UnsettledTimeout = 2'000;

constexpr QRgb Left = 0xffc03020;
constexpr QRgb Right = 0xff2040c0;

// A window of the test's own, of one colour or two side by side; a changing one paints its left
// half in a new colour each time the event loop runs, so that no two shots of it taken in turn are
// alike.
class PaintedWindow : public QWidget
{
public:
    enum class Look { TwoColours, OneColour, Changing };

    explicit PaintedWindow(Look look) : FLook(look)
    {
        setGeometry(100, 100, 200, 100);
        if (FLook == Look::Changing) {
            QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        }
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User) {
            return QWidget::event(event);
        }
        ++FPaints;
        repaint();
        // Posted while posted events are sent, it waits for the event loop's next pass.
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        return true;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Another colour for each of the first 65536 paints.
        const QRgb left = FPaints == 0 ? Left : qRgb(FPaints & 0xff, (FPaints >> 8) & 0xff, 0xff);
        const QRgb right = FLook == Look::OneColour ? left : Right;
        painter.fillRect(0, 0, width() / 2, height(), QColor(left));
        painter.fillRect(width() / 2, 0, width() - width() / 2, height(), QColor(right));
    }

private:
    Look FLook;
    int FPaints = 0;
};

// A child process of the test's own that waits until it is killed, or ends at once.
pid_t StartChild(bool ends)
{
    const pid_t child = fork();
    if (child == 0) {
        if (ends) {
            _exit(0);
        }
        for (;;) {
            pause();
        }
    }
    return child;
}

// A process's state as /proc tells it, '?' once it is gone.
char State(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return '?';
    }
    const QByteArray line = stat.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    return nameEnd >= 0 && nameEnd + 2 < line.size() ? line[nameEnd + 2] : '?';
}

} // namespace

class TestSoutien : public QObject
{
    Q_OBJECT

private slots:
    void heldProgramIsHeldOnlyWhileItRuns_data();
    void heldProgramIsHeldOnlyWhileItRuns();
    void settledScreenIsStillAndDrawn_data();
    void settledScreenIsStillAndDrawn();
    void clickIsToldWhereItWent_data();
    void clickIsToldWhereItWent();
};

// A running program is held, stopped, and goes on once resumed; one that has ended, whether its
// parent has reaped it yet or not, cannot be held.
void TestSoutien::heldProgramIsHeldOnlyWhileItRuns_data()
{
    QTest::addColumn<bool>("ends");
    QTest::addColumn<bool>("reaped");
    QTest::addColumn<QString>("why");
    QTest::newRow("running") << false << false << QString();
    QTest::newRow("ended") << true << false << QStringLiteral("the program has ended");
    QTest::newRow("ended and reaped") << true << true << QStringLiteral("failed");
}

void TestSoutien::heldProgramIsHeldOnlyWhileItRuns()
{
    QFETCH(bool, ends);
    QFETCH(bool, reaped);
    QFETCH(QString, why);
    const pid_t child = StartChild(ends);
    QVERIFY2(child > 0, "fork failed");
    if (ends) {
        // Ended, and left for its parent to reap, or reaped.
        siginfo_t info {};
        QCOMPARE(waitid(P_PID, id_t(child), &info, WEXITED | (reaped ? 0 : WNOWAIT)), 0);
    }
    {
        HeldProgram held(child);
        if (why.isEmpty()) {
            QCOMPARE(held.Held(), QString());
            QCOMPARE(State(child), 'T');
            QCOMPARE(held.Resume(), QString());
            QTRY_VERIFY(State(child) != 'T');
        } else {
            QVERIFY2(held.Held().contains(why), qPrintable(held.Held()));
        }
    }
    if (!reaped) {
        kill(child, SIGKILL);
        QCOMPARE(waitpid(child, nullptr, 0), child);
    }
}

// A still area of two colours settles; one of one colour, as where nothing is drawn yet, or one
// that keeps changing, does not, and says why.
void TestSoutien::settledScreenIsStillAndDrawn_data()
{
    QTest::addColumn<PaintedWindow::Look>("look");
    QTest::addColumn<QString>("why");
    QTest::newRow("still") << PaintedWindow::Look::TwoColours << QString();
    QTest::newRow("one colour") << PaintedWindow::Look::OneColour
                                << QStringLiteral("one colour only");
    QTest::newRow("changing") << PaintedWindow::Look::Changing << QStringLiteral("kept changing");
}

void TestSoutien::settledScreenIsStillAndDrawn()
{
    QFETCH(PaintedWindow::Look, look);
    QFETCH(QString, why);
    PaintedWindow window(look);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect area(window.mapToGlobal(QPoint()), window.size());
    QImage shot;
    const QString said = Settled(area, &shot, why.isEmpty() ? ScreenTimeout : UnsettledTimeout);
    if (why.isEmpty()) {
        QCOMPARE(said, QString());
        QCOMPARE(shot.pixel(0, 0), Left);
        QCOMPARE(shot.pixel(shot.width() - 1, shot.height() - 1), Right);
    } else {
        QVERIFY2(said.contains(why), qPrintable(said));
    }
}

// A click on a window of the test's own reached a window; one beside it, the root window alone;
// and with no click, none was taken in.
void TestSoutien::clickIsToldWhereItWent_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("clicked");
    QTest::addColumn<RootClicks::Fate>("fate");
    QTest::newRow("on the window") << QPoint(150, 150) << true << RootClicks::Fate::ReachedAWindow;
    QTest::newRow("beside it") << QPoint(600, 600) << true << RootClicks::Fate::ReachedTheRoot;
    QTest::newRow("none") << QPoint(150, 150) << false << RootClicks::Fate::NotTakenIn;
}

void TestSoutien::clickIsToldWhereItWent()
{
    QFETCH(QPoint, at);
    QFETCH(bool, clicked);
    QFETCH(RootClicks::Fate, fate);
    PaintedWindow window(PaintedWindow::Look::TwoColours);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    RootClicks clicks;
    QCOMPARE(clicks.Listen(), QString());
    QStringList steps {QStringLiteral("mousemove"), QString::number(at.x()),
                       QString::number(at.y())};
    if (clicked) {
        steps << QStringLiteral("click") << QStringLiteral("1");
    }
    X_VERIFY(RunTool(QStringLiteral("xdotool"), steps));
    QCOMPARE(clicks.Await(clicked ? ScreenTimeout : UnsettledTimeout), fate);
}

QTEST_MAIN(TestSoutien)
#include "tst_soutien.moc"
