// SPDX-License-Identifier: GPL-3.0-or-later
#include "XWindow.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// How long the screen may lag behind a window's own pixels, under a compositing window manager,
// before the compositor is said to have lost a redraw. It decides a warning only.
constexpr int CompositorGrace = 5'000;

// xcb allocates replies and errors with malloc, and the caller has to free them.
template<typename Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

// Lets a unique_ptr close the connection on each way out of a function. The queries below open a
// connection of their own for each call and share none.
struct XcbDisconnect
{
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};
using XcbConnection = std::unique_ptr<xcb_connection_t, XcbDisconnect>;

// The 0 asks the server to create the atom when it does not exist, so none comes back only when
// the request fails.
xcb_atom_t Atom(xcb_connection_t *c, const char *name)
{
    const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                  &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// A property of a window as 32-bit values; none when it is missing or of another type.
QList<quint32> ReadProperty(xcb_connection_t *c, xcb_window_t window, const char *name,
                            const char *type)
{
    const xcb_atom_t property = Atom(c, name);
    const xcb_atom_t propertyType = Atom(c, type);
    if (property == XCB_ATOM_NONE || propertyType == XCB_ATOM_NONE) {
        return {};
    }
    // The length is counted in 32-bit units: up to 1,048,576 values are asked for, from the start
    // of the property, which is left in place.
    const auto cookie = xcb_get_property(c, 0, window, property, propertyType, 0, 1 << 20);
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr),
                                                   &std::free);
    // A missing property is answered with format 0. One of another type is answered with no data,
    // which makes the list below empty.
    if (!reply || reply->format != 32) {
        return {};
    }
    const auto *values = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    // The length is in bytes here: four values take 16 bytes, and 16 / 4 gives 4. The list copies
    // them before the reply is freed.
    return QList<quint32>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

xcb_window_t Root(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

QString NoPixels()
{
    return QStringLiteral("the X server gives none of the window's own pixels");
}

} // namespace

// An empty reason stays empty, so that a result can be passed through without a test. "move 1" and
// "the column is full" give "move 1: the column is full".
QString Reason(const QString &step, const QString &why)
{
    return why.isEmpty() ? why : step + QStringLiteral(": ") + why;
}

// Anchors the caption at both ends and escapes what a regular expression would interpret: "a.b"
// becomes "^a\.b$", which does not match "axb".
QString WholeName(const QString &caption)
{
    QString pattern = QStringLiteral("^");
    for (const QChar c : caption) {
        if (QStringLiteral(".[]{}()\\*+?^$|").contains(c)) {
            pattern += QLatin1Char('\\');
        }
        pattern += c;
    }
    return pattern + QLatin1Char('$');
}

// Runs a program to its end and tells why it failed, or nothing. The timeout applies to the start
// and to the run separately, so a call may take up to twice as long.
QString RunTool(const QString &program, const QStringList &arguments, QString *output, int timeout)
{
    QProcess process;
    process.start(program, arguments);
    const QString command = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
    if (!process.waitForStarted(timeout)) {
        return QStringLiteral("%1 did not start: %2").arg(program, process.errorString());
    }
    if (!process.waitForFinished(timeout)) {
        // The second wait lets the killed process end before its QProcess object is destroyed.
        process.kill();
        process.waitForFinished();
        return QStringLiteral("%1 did not end within %2 ms").arg(command).arg(timeout);
    }
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    // Handed over before the exit code is looked at, so a caller gets the output of a failed
    // command too.
    if (output) {
        *output = out;
    }
    // After a crash the exit code means nothing, so the exit status is tested first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return QStringLiteral("%1 failed (exit code %2): %3")
                .arg(command)
                .arg(process.exitCode())
                .arg(QString::fromLocal8Bit(process.readAllStandardError()) + out);
    }
    return {};
}

// xdotool matches names as case-blind regular expressions, and finds none with exit code 1; the
// exact caption is checked here.
QList<xcb_window_t> XWindow::Named(const QString &caption)
{
    QString found;
    // The result is ignored on purpose: finding no window counts as a failure for xdotool, and
    // found is then left with no identifiers.
    RunTool(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
             WholeName(caption)},
            &found);
    QList<xcb_window_t> windows;
    for (const QString &id : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        XWindow window;
        window.FId = id.toUInt();
        // The search would accept "GAME" for "Game"; this comparison does not. Caption trims what
        // it reads, so a caption with blanks at either end would not be found.
        if (window.Caption() == caption) {
            windows.append(window.FId);
        }
    }
    return windows;
}

// Window 0 stands for the whole screen, so the area is in screen coordinates. The format is the
// one Contents returns, so the same checks can read both.
QImage XWindow::Screen(const QRect &area)
{
    return QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
}

// Takes the window only when its caption is unique, since nothing here could tell two of them
// apart.
QString XWindow::Find(const QString &caption, int timeout)
{
    QList<xcb_window_t> found;
    // The list is assigned inside the condition, so the one that ended the wait is still there
    // afterwards.
    if (!QTest::qWaitFor([&] { return !(found = Named(caption)).isEmpty(); }, timeout)) {
        return QStringLiteral("no window captioned \"%1\" within %2 ms").arg(caption).arg(timeout);
    }
    if (found.size() > 1) {
        return QStringLiteral("%1 windows captioned \"%2\"").arg(found.size()).arg(caption);
    }
    FId = found.first();
    return Locate();
}

// The client area's place on the root window: xdotool reads it wrong once a window manager has
// put the window in a frame.
QString XWindow::Locate()
{
    const XcbConnection connection(xcb_connect(nullptr, nullptr));
    xcb_connection_t *c = connection.get();
    if (xcb_connection_has_error(c)) {
        return QStringLiteral("cannot connect to the X server");
    }
    const XcbReply<xcb_get_geometry_reply_t> size(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, FId), nullptr), &std::free);
    // Translates the window's own origin (0, 0) to the root window, which gives the client area's
    // place however many frames lie between them.
    const XcbReply<xcb_translate_coordinates_reply_t> place(
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, FId, Root(c), 0, 0),
                                            nullptr),
            &std::free);
    if (!size || !place) {
        return QStringLiteral("the window %1 is gone").arg(FId);
    }
    // MoveTo, Frame and the screen shots rely on this rectangle, which does not follow the window:
    // after a move or a resize, Locate has to run again.
    FGeometry = {place->dst_x, place->dst_y, size->width, size->height};
    return FGeometry.isValid() ? QString() : QStringLiteral("the window has no size");
}

// A window of the screen's depth is read at 32 bits a pixel, each line padded to 32 bits.
QImage XWindow::Contents() const
{
    const XcbConnection connection(xcb_connect(nullptr, nullptr));
    xcb_connection_t *c = connection.get();
    if (xcb_connection_has_error(c)) {
        return {};
    }
    const XcbReply<xcb_get_geometry_reply_t> size(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, FId), nullptr), &std::free);
    // The byte count and the image format below hold for depth 24 only; a window of another depth
    // gives a null image.
    if (!size || size->depth != 24) {
        return {};
    }
    const XcbReply<xcb_get_image_reply_t> image(
            xcb_get_image_reply(c,
                                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, FId, 0, 0, size->width,
                                              size->height, ~0U),
                                nullptr),
            &std::free);
    // A client area of 613 by 292 takes 613 * 4 = 2452 bytes a line and 715,984 in all. Shorter
    // data is refused, as QImage would read past its end.
    const qsizetype lineBytes = qsizetype(size->width) * 4;
    if (!image || xcb_get_image_data_length(image.get()) < lineBytes * size->height) {
        return {};
    }
    // This QImage only points into the reply, which is freed on return; copy() gives the caller
    // pixels of its own.
    return QImage(xcb_get_image_data(image.get()), size->width, size->height, lineBytes,
                  QImage::Format_RGB32)
            .copy();
}

// By the window manager conventions, a compositing manager owns a selection named after its
// screen: _NET_WM_CM_S0 for screen 0. A selection without an owner means that there is none.
bool XWindow::Composited()
{
    int screen = 0;
    const XcbConnection connection(xcb_connect(nullptr, &screen));
    xcb_connection_t *c = connection.get();
    if (xcb_connection_has_error(c)) {
        return false;
    }
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    const xcb_atom_t selection = Atom(c, name.constData());
    if (selection == XCB_ATOM_NONE) {
        return false;
    }
    const XcbReply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr),
            &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

// A compositing manager, started with the window manager, is there before the first shot.
XWindow::Source XWindow::ReadsFrom() const
{
    // Asked once for each XWindow and then kept, so that all its shots come from the same source.
    if (!FSource) {
        FSource = Composited() ? Source::Itself : Source::Screen;
    }
    return *FSource;
}

// With a compositor, the window's own pixels are read, as the screen may lag behind them;
// otherwise the screen is read at the place Locate found.
QImage XWindow::Shot() const
{
    return ReadsFrom() == Source::Itself ? Contents() : Screen(FGeometry);
}

// The extents come as left, right, top, bottom. With 1, 1, 30, 1 around a client area of 613 by
// 292 at (100, 100), the frame starts at (99, 70) and measures 615 by 323.
QRect XWindow::Frame() const
{
    const QList<quint32> extents = Property("_NET_FRAME_EXTENTS", "CARDINAL");
    // A window manager that tells no extents leaves the client area as the answer.
    if (extents.size() != 4) {
        return FGeometry;
    }
    return FGeometry.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
}

// None stands for a failed connection as well as for a window manager that names no active window.
xcb_window_t XWindow::ActiveWindow()
{
    const XcbConnection connection(xcb_connect(nullptr, nullptr));
    xcb_connection_t *c = connection.get();
    if (xcb_connection_has_error(c)) {
        return xcb_window_t(XCB_WINDOW_NONE);
    }
    const QList<quint32> active = ReadProperty(c, Root(c), "_NET_ACTIVE_WINDOW", "WINDOW");
    return active.isEmpty() ? xcb_window_t(XCB_WINDOW_NONE) : active.first();
}

XWindow::PointerPlace XWindow::Pointer()
{
    const XcbConnection connection(xcb_connect(nullptr, nullptr));
    xcb_connection_t *c = connection.get();
    if (xcb_connection_has_error(c)) {
        return {};
    }
    const XcbReply<xcb_query_pointer_reply_t> reply(
            xcb_query_pointer_reply(c, xcb_query_pointer(c, Root(c)), nullptr), &std::free);
    if (!reply) {
        return {};
    }
    // The child is the root's direct child under the pointer: the frame, when the window manager
    // has put the window in one, and 0 over the bare root.
    return {QPoint(reply->root_x, reply->root_y), reply->child};
}

// Trimmed because xdotool ends its output with a line break. If the window has gone meanwhile, the
// failure is not told and the caption comes out empty.
QString XWindow::Caption() const
{
    QString name;
    Xdotool({QStringLiteral("getwindowname"), QString::number(FId)}, &name);
    return name.trimmed();
}

// xdotool's --sync waits for the pointer to move, which takes seconds to give up when it is
// already there.
QString XWindow::MoveTo(QPoint at)
{
    // Callers give points of the client area: with the window at (100, 50), the point (10, 20) is
    // (110, 70) on the screen.
    const QPoint onScreen = FGeometry.topLeft() + at;
    QString location;
    if (const QString why
        = Xdotool({QStringLiteral("getmouselocation"), QStringLiteral("--shell")}, &location);
        !why.isEmpty()) {
        return why;
    }
    // The line break after each number keeps Y=7 from matching Y=70.
    if (location.contains(QStringLiteral("X=%1\nY=%2\n").arg(onScreen.x()).arg(onScreen.y()))) {
        return {};
    }
    return Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                    QString::number(onScreen.x()), QString::number(onScreen.y())});
}

// Clicks wherever the pointer is, which need not be over this window.
QString XWindow::Click(int button)
{
    return Xdotool({QStringLiteral("click"), QString::number(button)});
}

// If the move failed there is no click, as it would land on whatever the pointer was over.
QString XWindow::ClickAt(QPoint at)
{
    const QString why = MoveTo(at);
    return why.isEmpty() ? Click() : why;
}

// The keys go to whichever window has the keyboard, 40 ms apart, so Focus or Activate comes first.
QString XWindow::Type(const QString &text)
{
    return Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
}

QString XWindow::Key(const QString &keys)
{
    return Xdotool({QStringLiteral("key"), keys});
}

// Only lets the key go, for a key that an earlier step pressed and held.
QString XWindow::Release(const QString &key)
{
    return Xdotool({QStringLiteral("keyup"), key});
}

// One run of xdotool carries out the whole chain, so no new process has to start between two
// steps.
QString XWindow::Steps(const QStringList &steps)
{
    return Xdotool(steps);
}

// Sets X's input focus directly, whereas Activate asks the window manager to make the window the
// active one. Both wait until it is so.
QString XWindow::Focus()
{
    return Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(FId)});
}

QString XWindow::Activate()
{
    return Xdotool(
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(FId)});
}

QList<quint32> XWindow::Property(const char *name, const char *type) const
{
    const XcbConnection connection(xcb_connect(nullptr, nullptr));
    xcb_connection_t *c = connection.get();
    if (xcb_connection_has_error(c)) {
        return {};
    }
    return ReadProperty(c, FId, name, type);
}

// Counts direct children only; -1 means that the server could not be asked, which differs from 0
// for none.
int XWindow::ChildWindows() const
{
    const XcbConnection connection(xcb_connect(nullptr, nullptr));
    xcb_connection_t *c = connection.get();
    if (xcb_connection_has_error(c)) {
        return -1;
    }
    const XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, FId), nullptr), &std::free);
    if (!tree) {
        return -1;
    }
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    int mapped = 0;
    for (int child = 0; child < xcb_query_tree_children_length(tree.get()); ++child) {
        const XcbReply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[child]),
                                                nullptr),
                &std::free);
        // A child destroyed since the list was read gives no attributes and is not counted. One
        // that is mapped inside a hidden parent is.
        mapped += attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED ? 1 : 0;
    }
    return mapped;
}

// False also when the server cannot be reached or the window has no such property, so a false
// answer alone does not prove that the window is there.
bool XWindow::HasState(const char *state) const
{
    const XcbConnection connection(xcb_connect(nullptr, nullptr));
    xcb_connection_t *c = connection.get();
    if (xcb_connection_has_error(c)) {
        return false;
    }
    const xcb_atom_t wanted = Atom(c, state);
    return wanted != XCB_ATOM_NONE
            && ReadProperty(c, FId, "_NET_WM_STATE", "ATOM").contains(wanted);
}

QStringList XWindow::AllowedActions() const
{
    const XcbConnection connection(xcb_connect(nullptr, nullptr));
    xcb_connection_t *c = connection.get();
    if (xcb_connection_has_error(c)) {
        return {};
    }
    static const QString prefix = QStringLiteral("_NET_WM_ACTION_");
    QStringList actions;
    for (const quint32 atom : ReadProperty(c, FId, "_NET_WM_ALLOWED_ACTIONS", "ATOM")) {
        const XcbReply<xcb_get_atom_name_reply_t> name(
                xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr), &std::free);
        if (name) {
            const QString text = QString::fromLatin1(xcb_get_atom_name_name(name.get()),
                                                     xcb_get_atom_name_name_length(name.get()));
            // "_NET_WM_ACTION_CLOSE" becomes "CLOSE"; a name without the prefix is kept whole.
            actions.append(text.startsWith(prefix) ? text.mid(prefix.size()) : text);
        }
    }
    return actions;
}

// Asks the window to close as a window manager does for its close button. Success means that the
// message was sent, not that the program has acted on it.
QString XWindow::SendCloseRequest()
{
    const XcbConnection connection(xcb_connect(nullptr, nullptr));
    xcb_connection_t *c = connection.get();
    if (xcb_connection_has_error(c)) {
        return QStringLiteral("cannot connect to the X server");
    }
    const xcb_atom_t protocols = Atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = Atom(c, "WM_DELETE_WINDOW");
    if (protocols == XCB_ATOM_NONE || deleteWindow == XCB_ATOM_NONE) {
        return QStringLiteral("cannot intern WM_PROTOCOLS and WM_DELETE_WINDOW");
    }
    // Only a window that lists this protocol has agreed to handle the message.
    if (!Property("WM_PROTOCOLS", "ATOM").contains(deleteWindow)) {
        return QStringLiteral("the window's WM_PROTOCOLS does not list WM_DELETE_WINDOW");
    }

    // Zeroed first, so that the data words not set below go out as zeros.
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = FId;
    event.type = protocols;
    event.data.data32[0] = deleteWindow;
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask, the server delivers the event to the client that created the
    // window.
    const auto sent = xcb_send_event_checked(c, 0, FId, XCB_EVENT_MASK_NO_EVENT,
                                             reinterpret_cast<const char *>(&event));
    // Waits for the server's answer, so the request has been handled before the connection closes
    // on return.
    const XcbReply<xcb_generic_error_t> error(xcb_request_check(c, sent), &std::free);
    if (error) {
        return QStringLiteral("sending the client message failed with X error %1")
                .arg(error->error_code);
    }
    return {};
}

// Takes shot after shot until the goal finds nothing wrong. In each round the invariant comes
// first, then the goal, the program's end and the timeout, so even a timeout of 0 allows one shot.
QString XWindow::WaitUntil(const Check &goal, QImage *last, const Check &invariant, int timeout)
{
    QElapsedTimer clock;
    clock.start();
    const bool itself = ReadsFrom() == Source::Itself;
    for (;;) {
        const QImage image = Shot();
        // Handed over in each round, so the caller has the last shot after a failure too.
        if (last) {
            *last = image;
        }
        // An image without pixels cannot break the invariant; it only counts as the goal not yet
        // reached, and the polling goes on.
        if (invariant && !image.isNull()) {
            if (const QString broken = invariant(image); !broken.isEmpty()) {
                Save(image, QStringLiteral("unexpected"));
                return QStringLiteral("after %1 ms: %2").arg(clock.elapsed()).arg(broken);
            }
        }
        const QString reason = image.isNull() ? NoPixels() : goal(image);
        if (reason.isEmpty()) {
            if (itself) {
                CompareScreen(goal, image);
            }
            return {};
        }
        // Asked only after the goal, so a program that ended once it had shown what was wanted
        // still passes.
        if (const QString gone = Gone ? Gone() : QString(); !gone.isEmpty()) {
            return QStringLiteral("%1; last screen: %2").arg(gone, reason);
        }
        if (clock.elapsed() > timeout) {
            return QStringLiteral("not so after %1 ms: %2").arg(timeout).arg(reason);
        }
        QTest::qWait(PollPause);
    }
}

// Checks that the screen also comes to show what the window holds. It can only warn, and may delay
// the caller by the whole grace period, since the goal has been met already.
void XWindow::CompareScreen(const Check &goal, const QImage &itself)
{
    QImage screen;
    QString why;
    const auto caughtUp = [&] {
        screen = Screen(FGeometry);
        why = goal(screen);
        return why.isEmpty();
    };
    if (QTest::qWaitFor(caughtUp, CompositorGrace)) {
        return;
    }
    qWarning("The compositor lost a redraw: the window itself is right, and %d ms later the "
             "screen still is not: %s",
             CompositorGrace, qPrintable(why));
    // The two shots are saved side by side, so that the late screen can be compared with the
    // window.
    Save(screen, QStringLiteral("screen-behind-its-window"));
    Save(itself, QStringLiteral("window-itself"));
}

QString XWindow::StaysSo(const Check &invariant, int duration)
{
    QElapsedTimer clock;
    clock.start();
    // Ten shots at least, however slow each one is: a duration of 0 still takes ten.
    for (int shots = 0; clock.elapsed() < duration || shots < 10; ++shots) {
        const QImage image = Shot();
        // Unlike in WaitUntil, a shot without pixels is a failure here, as nothing then shows that
        // the invariant held.
        if (const QString broken = image.isNull() ? NoPixels() : invariant(image);
            !broken.isEmpty()) {
            Save(image, QStringLiteral("unexpected"));
            return QStringLiteral("after %1 ms: %2").arg(clock.elapsed()).arg(broken);
        }
        QTest::qWait(PollPause);
    }
    return {};
}

void XWindow::Save(const QImage &image, const QString &step)
{
    // Without a directory nothing is saved, and the numbering does not advance.
    if (FShotDir.isEmpty()) {
        return;
    }
    // The count starts at 01 and is padded to two digits, so names sort in the order they were
    // taken up to 99. The third shot may be "03-unexpected.png".
    const QString file = QDir(FShotDir).filePath(
            QStringLiteral("%1-%2.png").arg(++FShots, 2, 10, QLatin1Char('0')).arg(step));
    // A shot that cannot be written gives a warning only, so it does not change the outcome of the
    // step being saved.
    if (!image.save(file)) {
        qWarning("Could not save %s", qPrintable(file));
    }
}

QString XWindow::Xdotool(const QStringList &arguments, QString *output) const
{
    return RunTool(QStringLiteral("xdotool"), arguments, output);
}
