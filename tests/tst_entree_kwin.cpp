// SPDX-License-Identifier: GPL-3.0-or-later
// Input given through kwin_wayland, as the tests of the real program in a Plasma Wayland session
// give it: the pointer, clicks and keys reach the window under them, whether it is a native
// Wayland window or an X window on XWayland, and a click moves the keyboard between the two, as
// a user's does. Runs in a session of its own (support/with-wayland-session.sh), on Qt's Wayland
// platform: the test's own Qt window is the native Wayland one.

#include "KwinInput.h"
#include "XInputWindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QTest>

#include <linux/input-event-codes.h>

#include <memory>

namespace {

// Long enough for a session drawn by the processor on a busy machine.
constexpr int Timeout = 30'000;

// Fails the test with the reason an action gives, when it gives one.
#define INPUT_VERIFY(action) \
    do { \
        const QString whyNot = (action); \
        QVERIFY2(whyNot.isEmpty(), qPrintable(whyNot)); \
    } while (false)

// A native Wayland window covering the screen, that records the pointer and the keys it
// receives.
class WaylandInputWindow : public QRasterWindow
{
public:
    WaylandInputWindow()
    {
        setTitle(QStringLiteral("Wayland input"));
        // Without a title bar, its contents begin at the screen's corner.
        setFlag(Qt::FramelessWindowHint);
    }

    // Where the pointer was last seen, and where the left button was pressed, in the window.
    QPoint Pointer() const { return FPointer; }
    QList<QPoint> Clicks() const { return FClicks; }
    QString Typed() const { return FTyped; }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Enter) {
            FPointer = static_cast<QEnterEvent *>(event)->position().toPoint();
        }
        return QRasterWindow::event(event);
    }
    void mouseMoveEvent(QMouseEvent *event) override { FPointer = event->position().toPoint(); }
    void mousePressEvent(QMouseEvent *event) override
    {
        FPointer = event->position().toPoint();
        if (event->button() == Qt::LeftButton) {
            FClicks.append(FPointer);
        }
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        FTyped += event->key() == Qt::Key_Return ? QStringLiteral("\n") : event->text();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(QPoint(), size()), Qt::lightGray);
    }

private:
    QPoint FPointer {-1, -1};
    QList<QPoint> FClicks;
    QString FTyped;
};

} // namespace

class TestEntreeKwin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pointerGoesWhereSent_data();
    void pointerGoesWhereSent();
    void clickMovesKeyboard_data();
    void clickMovesKeyboard();
    void refusedWithoutCompositor();

private:
    // A point of the Wayland window that the X window leaves in sight.
    QPoint BesideXWindow() const { return FXArea.bottomRight() + QPoint(40, 40); }

    bool PointerOverXWindow();

    std::unique_ptr<CompositorInput> FInput;
    WaylandInputWindow FWaylandWindow;
    XInputWindow FXWindow;
    QRect FXArea;
    int FProbes = 0;
};

// kwin places a new X window, and shows it only once XWayland has drawn it, neither of which X
// tells; until it shows it, kwin sends the pointer over it to the window below, and looks for
// the window under the pointer again only when the pointer moves. So each call moves the
// pointer over the window where it is now, a pixel aside from the last time, and tells whether
// X has the pointer there yet.
bool TestEntreeKwin::PointerOverXWindow()
{
    FXArea = FXWindow.Geometry();
    const QList<QPoint> probes
            = {FXArea.topLeft() + QPoint(10, 10), FXArea.topLeft() + QPoint(11, 10)};
    return !FXArea.isNull() && FInput->MoveTo(probes.at(++FProbes % 2)).isEmpty()
            && probes.contains(FXWindow.Pointer());
}

void TestEntreeKwin::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    QString whyNot;
    FInput = ConnectKwinInput(&whyNot);
    QVERIFY2(FInput, qPrintable(whyNot));

    FWaylandWindow.showMaximized();
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QTRY_COMPARE_WITH_TIMEOUT(FWaylandWindow.size(), screen, Timeout);
    // kwin gives the first window the keyboard once it shows it.
    QTRY_VERIFY_WITH_TIMEOUT(FWaylandWindow.isActive(), Timeout);

    INPUT_VERIFY(FXWindow.Open(QStringLiteral("X input"), QSize(400, 300)));
    QTRY_VERIFY_WITH_TIMEOUT(PointerOverXWindow(), Timeout);
    // kwin may give the new window the keyboard, or leave it where it was: the keyboard starts in
    // the X window.
    INPUT_VERIFY(FInput->Click());
    QTRY_COMPARE_WITH_TIMEOUT(FXWindow.ActiveWindow(), FXWindow.Id(), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!FWaylandWindow.isActive(), Timeout);
    QVERIFY2(QRect(QPoint(), screen).contains(BesideXWindow()),
             "the X window leaves no room for a click beside it");
}

void TestEntreeKwin::pointerGoesWhereSent_data()
{
    QTest::addColumn<bool>("onX");
    QTest::addColumn<QPoint>("offset");
    QTest::newRow("X window, its corner") << true << QPoint(3, 2);
    QTest::newRow("X window, further") << true << QPoint(310, 170);
    QTest::newRow("Wayland window, beside") << false << QPoint(0, 0);
    QTest::newRow("Wayland window, further") << false << QPoint(101, 57);
}

// The pointer lands on the very point of the screen it is sent to: X reports it there over the
// X window, the Wayland window at that point of itself, which begins at the screen's corner.
void TestEntreeKwin::pointerGoesWhereSent()
{
    QFETCH(bool, onX);
    QFETCH(QPoint, offset);
    const QPoint at = (onX ? FXArea.topLeft() : BesideXWindow()) + offset;
    INPUT_VERIFY(FInput->MoveTo(at));
    if (onX) {
        QTRY_COMPARE_WITH_TIMEOUT(FXWindow.Pointer(), at, Timeout);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(FWaylandWindow.Pointer(), at, Timeout);
    }
}

void TestEntreeKwin::clickMovesKeyboard_data()
{
    QTest::addColumn<bool>("toX");
    QTest::newRow("to the Wayland window") << false;
    QTest::newRow("back to the X window") << true;
    QTest::newRow("to the Wayland window again") << false;
}

// A click gives the window under it the keyboard, as X's focus and the window manager's active
// window show, and the keys typed next reach that window alone.
void TestEntreeKwin::clickMovesKeyboard()
{
    QFETCH(bool, toX);
    const QPoint at = toX ? FXArea.center() : BesideXWindow();
    const QList<QPoint> xClicks = FXWindow.Clicks();
    const QList<QPoint> waylandClicks = FWaylandWindow.Clicks();
    const QList<int> xKeys = FXWindow.Keys();
    const QString typed = FWaylandWindow.Typed();
    QVERIFY2(toX ? FXWindow.ActiveWindow() != FXWindow.Id() : !FWaylandWindow.isActive(),
             "the window has the keyboard before the click");

    INPUT_VERIFY(FInput->MoveTo(at));
    INPUT_VERIFY(FInput->Click());
    if (toX) {
        QTRY_COMPARE_WITH_TIMEOUT(FXWindow.Clicks(), xClicks + QList<QPoint> {at}, Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(FXWindow.InputFocus(), FXWindow.Id(), Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(FXWindow.ActiveWindow(), FXWindow.Id(), Timeout);
        QTRY_VERIFY_WITH_TIMEOUT(!FWaylandWindow.isActive(), Timeout);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(FWaylandWindow.Clicks(), waylandClicks + QList<QPoint> {at},
                                  Timeout);
        QTRY_VERIFY_WITH_TIMEOUT(FWaylandWindow.isActive(), Timeout);
        QTRY_VERIFY_WITH_TIMEOUT(FXWindow.InputFocus() != FXWindow.Id(), Timeout);
        QTRY_VERIFY_WITH_TIMEOUT(FXWindow.ActiveWindow() != FXWindow.Id(), Timeout);
    }

    const QList<int> keys = {KEY_A, KEY_B, KEY_ENTER};
    for (const int key : keys) {
        INPUT_VERIFY(FInput->Key(key));
    }
    if (toX) {
        QTRY_COMPARE_WITH_TIMEOUT(FXWindow.Keys(), xKeys + keys, Timeout);
        QCOMPARE(FWaylandWindow.Typed(), typed);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(FWaylandWindow.Typed(), typed + QStringLiteral("ab\n"), Timeout);
        QCOMPARE(FXWindow.Keys(), xKeys);
    }
    QCOMPARE(toX ? FWaylandWindow.Clicks() : FXWindow.Clicks(), toX ? waylandClicks : xClicks);
}

// Outside a Wayland session there is no input to give, and the reason says which display.
void TestEntreeKwin::refusedWithoutCompositor()
{
    const QByteArray session = qgetenv("WAYLAND_DISPLAY");
    qputenv("WAYLAND_DISPLAY", "omsel-none");
    QString whyNot;
    const std::unique_ptr<CompositorInput> input = ConnectKwinInput(&whyNot);
    qputenv("WAYLAND_DISPLAY", session);
    QVERIFY(!input);
    QVERIFY2(whyNot.contains(QStringLiteral("\"omsel-none\"")), qPrintable(whyNot));
}

QTEST_MAIN(TestEntreeKwin)
#include "tst_entree_kwin.moc"
