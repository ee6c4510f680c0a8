// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

#include <functional>
#include <optional>

// Fails the test with the reason an action on the X server gives, when it gives one.
#define X_VERIFY(action) \
    do { \
        const QString whyNot = (action); \
        QVERIFY2(whyNot.isEmpty(), qPrintable(whyNot)); \
    } while (false)

// A step's reason for failing, named after the step; empty when the step succeeded.
QString Reason(const QString &step, const QString &why);

// A caption as a regular expression for xdotool's search (POSIX extended), matching it whole.
QString WholeName(const QString &caption);

// Runs a command to its end: why it failed or hung, empty when it succeeded.
QString RunTool(const QString &program, const QStringList &arguments, QString *output = nullptr,
                int timeout = 30'000);

// A top-level window of another program on the X server in DISPLAY, seen and driven as a user
// would, with or without a window manager: found by its caption, the pointer and the keys
// through xdotool, the screen read through Qt (run on its xcb platform), the window manager's
// requests sent and its marks read through xcb. Points are in the window's client area. Each
// action returns why it failed, empty once it is done.
//
// Its shots show what its program drew. Without a compositing window manager the screen shows
// just that. With one, the screen is the compositor's picture of the windows, which may lag
// behind a window or lose a redraw, so the window is read from its own pixels, which the X
// server then keeps apart from the screen; the screen is still compared with them once a wait is
// over (see WaitUntil). What the window manager draws, outside the client area, is read from the
// screen.
class XWindow
{
public:
    // Where shots of the window are read from.
    enum class Source { Screen, Itself };
    // Why a screenshot of the window is not as expected; empty when it is.
    using Check = std::function<QString(const QImage &)>;
    // Milliseconds between two shots of a wait.
    static constexpr int PollPause = 15;

    // The visible windows whose caption is exactly this one.
    static QList<xcb_window_t> Named(const QString &caption);
    // What the screen shows in an area.
    static QImage Screen(const QRect &area);

    // The window the window manager shows as active, none without a window manager.
    static xcb_window_t ActiveWindow();
    // Where the X server has the pointer, and the top-level window it is over: none over the
    // root alone. XWayland, once the compositor has taken the pointer from its windows, keeps
    // the last place it saw and has the pointer over the root.
    struct PointerPlace
    {
        QPoint At {-1, -1};
        xcb_window_t Over = XCB_WINDOW_NONE;
    };
    static PointerPlace Pointer();

    // Waits for the one visible window with this caption, and reads its place and size.
    QString Find(const QString &caption, int timeout);
    // Reads the place and size again.
    QString Locate();
    xcb_window_t Id() const { return FId; }
    QString Caption() const;
    // The client area on the screen, as last found.
    QRect Geometry() const { return FGeometry; }
    // The client area and the frame a window manager puts around it, as it is now.
    QRect Frame() const;

    QString MoveTo(QPoint at);
    // Presses and releases a mouse button where the pointer is, or at a point of the window.
    QString Click(int button = 1);
    QString ClickAt(QPoint at);
    QString Type(const QString &text);
    // Keys as xdotool names them: "Return", "ctrl+a".
    QString Key(const QString &keys);
    // Lets go of a key held down by an xdotool "keydown" step.
    QString Release(const QString &key);
    // Several xdotool steps in one command, so that they follow each other within milliseconds:
    // {"click", "1", "key", "Return"}.
    QString Steps(const QStringList &steps);
    QString Focus();
    // Asks the window manager to make the window the active one, as a click on its task button
    // does, and waits until it is.
    QString Activate();
    // The WM_DELETE_WINDOW request a window manager sends for the close button, sent only if
    // the window takes part in that protocol.
    QString SendCloseRequest();
    // A property of the window as 32-bit values, of the given type (an atom's name).
    QList<quint32> Property(const char *name, const char *type) const;
    // How many X windows of its own the window shows: none while its program paints every widget
    // into the window itself (Qt keeps an unmapped one of its own there); -1 when the X server
    // cannot say.
    int ChildWindows() const;
    // Whether the window manager's state of the window includes this one (_NET_WM_STATE_...).
    bool HasState(const char *state) const;
    // What the window manager offers to do with the window, as it lists it: "CLOSE",
    // "MINIMIZE" and so on (_NET_WM_ACTION_...).
    QStringList AllowedActions() const;

    // Whether a compositing manager runs on the X server's screen: it owns _NET_WM_CM_Sn.
    static bool Composited();
    // Reads shots from there from now on, in place of the default: the window's own pixels under
    // a compositing window manager, the screen otherwise.
    void ReadFrom(Source source) { FSource = source; }
    Source ReadsFrom() const;

    // The window's client area, as read from where its shots come from; null when the X server
    // cannot give the window's own pixels, as while it is unmapped.
    QImage Shot() const;
    // What the window itself holds on the X server, apart from what a compositing window
    // manager shows of it; null when the X server cannot say.
    QImage Contents() const;
    // Takes shots until the goal is met; fails after the timeout, at once when a shot breaks
    // the invariant, and once Gone() tells why the window's program cannot go on. Read from the
    // window's own pixels, the goal met, it waits a while for the screen to meet it too: when it
    // does not, the compositor has lost a redraw, which is not the program's doing; it warns and
    // saves both pictures, and the wait succeeds.
    QString WaitUntil(const Check &goal, QImage *last = nullptr, const Check &invariant = {},
                      int timeout = 30'000);
    // Takes shots for a while, ten at least; fails when one breaks the invariant.
    QString StaysSo(const Check &invariant, int duration);
    std::function<QString()> Gone;

    // Saves shots as numbered PNG files named by step, in this directory once it is set.
    void SaveShotsIn(const QDir &directory) { FShotDir = directory.path(); }
    void Save(const QImage &image, const QString &step);

    // Sets the window by its id, as a program's own window is known.
    void SetId(xcb_window_t id) { FId = id; }

private:
    QString Xdotool(const QStringList &arguments, QString *output = nullptr) const;
    void CompareScreen(const Check &goal, const QImage &itself);

    xcb_window_t FId = 0;
    mutable std::optional<Source> FSource;
    QRect FGeometry;
    QString FShotDir;
    int FShots = 0;
};
