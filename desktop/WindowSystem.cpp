// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSystem.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QList>
#include <QLoggingCategory>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace desktop {

namespace {

// Speaks to the X server over the xcb connection Qt already holds. Questions wait for the server's
// reply, while plain requests are followed by a flush, as xcb would otherwise keep them in its
// buffer. With no X connection the calls do nothing, and the questions answer as if the program
// had the keyboard. Raw events come in through native event filters: one watches for a window's
// destruction and ends the program, and ReadWindowEvent() turns others into a TWindowEvent for its
// caller. The atoms and the XWayland answer are found at first use and kept for the whole run.
bool destroyed = false;

xcb_connection_t *XConnection()
{
    // Null when Qt runs on a platform other than X, which the callers take as "not on X".
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

void End()
{
    // Set first: the watch ignores later events from here on, and WindowDestroyed() answers true
    // while the program winds down.
    destroyed = true;
    std::fputs("The game's window was destroyed by another program: the game ends.\n", stderr);
    // Whatever the program still does with the window fails on the X server, as expected now.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.*=false"));
    // Only asks the event loop to return, so the filter that called this still finishes and hands
    // its event back to Qt.
    QCoreApplication::exit(EXIT_FAILURE);
}

// Compares window ids, not widgets. The event does not tell who destroyed the window, so the
// filter must be gone before the program destroys the window itself.
class TDestructionWatch : public QAbstractNativeEventFilter
{
public:
    explicit TDestructionWatch(WId window) : FWindow(window) { }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        // The type is tested before the cast below: the message is an xcb event under this name
        // alone.
        if (destroyed || type != "xcb_generic_event_t") {
            return false;
        }
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The high bit marks an event that a client sent with SendEvent; without it, both sorts
        // compare alike.
        if ((event->response_type & ~0x80) == XCB_DESTROY_NOTIFY
            && static_cast<const xcb_destroy_notify_event_t *>(message)->window == FWindow) {
            End();
        }
        return false;
    }

private:
    WId FWindow;
};

xcb_window_t Root(xcb_connection_t *connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// The atoms the program names, interned once, in one round trip, on the program's one
// connection.
struct TAtoms
{
    xcb_atom_t WmProtocols;
    xcb_atom_t WmTakeFocus;
    xcb_atom_t NetActiveWindow;
    xcb_atom_t NetWmState;
    xcb_atom_t NetWmStateDemandsAttention;
};

// The first loop only queues the requests and the second collects the replies, so the waiting is
// done once for all the names. The names stand in the order of the fields of TAtoms, which are
// filled by position at the end: a new atom needs the same place in both.
TAtoms Interned(xcb_connection_t *connection)
{
    const char *const names[] = {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "_NET_ACTIVE_WINDOW",
                                 "_NET_WM_STATE", "_NET_WM_STATE_DEMANDS_ATTENTION"};
    xcb_intern_atom_cookie_t cookies[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i) {
        // The 0 has the server create an atom that does not exist yet, rather than answer none.
        cookies[i] = xcb_intern_atom(connection, 0, uint16_t(std::strlen(names[i])), names[i]);
    }
    xcb_atom_t atoms[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i) {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
                xcb_intern_atom_reply(connection, cookies[i], nullptr), &std::free);
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    return {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4]};
}

const TAtoms &Atoms(xcb_connection_t *connection)
{
    // Filled by the first call; the connection given by later calls is not looked at.
    static const TAtoms atoms = Interned(connection);
    return atoms;
}

// Whether the X server is XWayland, which names no window as having the keyboard while a window
// of the Wayland desktop has it. XWayland tells so by an extension of its own since its 23.1;
// before, by the names of its outputs alone.
bool OnXWayland(xcb_connection_t *connection)
{
    static const bool xwayland = [connection] {
        const char name[] = "XWAYLAND";
        const std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> reply(
                xcb_query_extension_reply(connection,
                                          xcb_query_extension(connection, sizeof name - 1, name),
                                          nullptr),
                &std::free);
        const QList<QScreen *> screens = QGuiApplication::screens();
        // Compared as a prefix, since the outputs are numbered: XWAYLAND0 matches.
        return (reply && reply->present)
                || std::any_of(screens.begin(), screens.end(), [&name](const QScreen *screen) {
                       return screen->name().startsWith(QLatin1String(name));
                   });
    }();
    return xwayland;
}

// The event goes to the root window with the two substructure masks, as the window manager is the
// client that listens there; the window concerned is named inside the event.
void SendToWindowManager(xcb_connection_t *connection, const xcb_client_message_event_t &event)
{
    xcb_send_event(connection, 0, Root(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}

using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

// Reads at most 64 units of 32 bits, that is 256 bytes, and leaves the property in place. The
// result is null if the request failed, and has format 0 if the window lacks the property, so
// callers test both.
PropertyReply Property(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
                       xcb_atom_t type)
{
    return PropertyReply(
            xcb_get_property_reply(connection,
                                   xcb_get_property(connection, 0, window, property, type, 0, 64),
                                   nullptr),
            &std::free);
}

void SetTakeFocus(xcb_connection_t *connection, xcb_window_t window, bool offered)
{
    const TAtoms &atoms = Atoms(connection);
    const PropertyReply reply = Property(connection, window, atoms.WmProtocols, XCB_ATOM_ATOM);
    if (!reply || reply->format != 32) {
        return;
    }
    const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    // The length is in bytes and an atom takes four: 12 bytes give 3 atoms.
    QList<xcb_atom_t> protocols(values, values + xcb_get_property_value_length(reply.get()) / 4);
    // Taken out even when it is to be offered, so that offering twice leaves one entry. The
    // window's other protocols are kept and written back with it.
    protocols.removeAll(atoms.WmTakeFocus);
    if (offered) {
        protocols.append(atoms.WmTakeFocus);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atoms.WmProtocols, XCB_ATOM_ATOM,
                        32, uint32_t(protocols.size()), protocols.constData());
    xcb_flush(connection);
}

// The window the window manager shows as active.
xcb_window_t ActiveWindow(xcb_connection_t *connection)
{
    const PropertyReply reply = Property(connection, Root(connection),
                                         Atoms(connection).NetActiveWindow, XCB_ATOM_WINDOW);
    // A reply shorter than one window id must not be read below.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
        return XCB_WINDOW_NONE;
    }
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
}

bool IsProgramWindow(xcb_window_t window)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [window](const QWidget *widget) {
        // internalWinId() only looks the id up, where winId() would create a native window for a
        // widget without one.
        return widget->internalWinId() == window;
    });
}

// A filter of X events, watching from now until it goes.
template<typename Filter, typename... Args>
std::unique_ptr<QAbstractNativeEventFilter> Installed(Args &&...args)
{
    // The caller owns the filter, and dropping it ends the watch: Qt's base class takes itself off
    // the application when destroyed.
    auto filter = std::make_unique<Filter>(std::forward<Args>(args)...);
    qApp->installNativeEventFilter(filter.get());
    return filter;
}

} // namespace

void OfferTakeFocus(WId window, bool offered)
{
    if (xcb_connection_t *connection = XConnection()) {
        SetTakeFocus(connection, xcb_window_t(window), offered);
    }
}

// An input-only window out of sight, never mapped, that tells its changes of size.
TWindowManagerMark::TWindowManagerMark() : FWindow(0)
{
    xcb_connection_t *connection = XConnection();
    if (!connection) {
        return;
    }
    const xcb_window_t mark = xcb_generate_id(connection);
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // A child of the root without override-redirect, so its configure requests are redirected to
    // the window manager. The structure mask brings the resulting size change back to this program
    // as an event.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, mark, Root(connection), -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    xcb_flush(connection);
    FWindow = mark;
}

TWindowManagerMark::~TWindowManagerMark()
{
    xcb_connection_t *connection = XConnection();
    // The id is still 0 if there was no connection when the mark was made.
    if (connection && FWindow) {
        xcb_destroy_window(connection, xcb_window_t(FWindow));
        xcb_flush(connection);
    }
}

// A size change of an unmapped window is the window manager's to make: it comes back once the
// window manager has handled what was sent to it before.
void TWindowManagerMark::Send()
{
    xcb_connection_t *connection = XConnection();
    if (!connection || !FWindow) {
        return;
    }
    // Differs from the width of 1 the window was made with, as a configure request that changes
    // nothing raises no event.
    const uint32_t width = 2;
    xcb_configure_window(connection, xcb_window_t(FWindow), XCB_CONFIG_WINDOW_WIDTH, &width);
    xcb_flush(connection);
}

TWindowEvent ReadWindowEvent(const QByteArray &type, const void *message)
{
    xcb_connection_t *connection = XConnection();
    if (type != "xcb_generic_event_t" || !connection) {
        return {};
    }
    const auto &event = *static_cast<const xcb_generic_event_t *>(message);
    // Client messages come through SendEvent, with the high bit set: 0xA1 becomes 0x21,
    // XCB_CLIENT_MESSAGE.
    switch (event.response_type & ~0x80) {
    case XCB_MAP_NOTIFY:
        // Map, configure and focus events carry no time of their own, hence XCB_CURRENT_TIME.
        return {TWindowEvent::Mapped,
                reinterpret_cast<const xcb_map_notify_event_t &>(event).window, XCB_CURRENT_TIME};
    case XCB_CONFIGURE_NOTIFY:
        return {TWindowEvent::Resized,
                reinterpret_cast<const xcb_configure_notify_event_t &>(event).window,
                XCB_CURRENT_TIME};
    case XCB_FOCUS_IN:
        return {TWindowEvent::KeyboardIn,
                reinterpret_cast<const xcb_focus_in_event_t &>(event).event, XCB_CURRENT_TIME};
    case XCB_PROPERTY_NOTIFY: {
        const auto &property = reinterpret_cast<const xcb_property_notify_event_t &>(event);
        if (property.atom == Atoms(connection).NetActiveWindow) {
            return {TWindowEvent::ActiveWindowChanged, property.window, property.time};
        }
        return {};
    }
    case XCB_CLIENT_MESSAGE: {
        const auto &client = reinterpret_cast<const xcb_client_message_event_t &>(event);
        // The data reads as 32-bit words only in format 32: the first names the protocol, the
        // second is the time to hand back when taking the keyboard.
        if (client.format == 32 && client.data.data32[0] == Atoms(connection).WmTakeFocus) {
            return {TWindowEvent::TakeFocusAsked, client.window, client.data.data32[1]};
        }
        return {};
    }
    default:
        return {};
    }
}

void AskForAttention(const QWidget &window, bool ask)
{
    xcb_connection_t *connection = XConnection();
    if (!connection || !window.internalWinId()) {
        return;
    }
    constexpr uint32_t remove = 0;
    constexpr uint32_t add = 1;
    constexpr uint32_t fromAnApplication = 1;
    const TAtoms &atoms = Atoms(connection);
    // Zeroed, so that data32[2], the place for a second state to change, stays empty.
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window.internalWinId());
    event.type = atoms.NetWmState;
    event.data.data32[0] = ask ? add : remove;
    event.data.data32[1] = atoms.NetWmStateDemandsAttention;
    event.data.data32[3] = fromAnApplication;
    SendToWindowManager(connection, event);
}

// The server ignores the request if the time is earlier than its last change of focus, so a stale
// action cannot take the keyboard from a newer one. The window must be viewable by then, or the
// server answers with an error.
void GiveKeyboard(const QWidget &window, quint32 time)
{
    xcb_connection_t *connection = XConnection();
    if (!connection || !window.internalWinId()) {
        return;
    }
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window.internalWinId()),
                        time);
    xcb_flush(connection);
}

std::unique_ptr<QAbstractNativeEventFilter> EndWhenDestroyed(const QWidget &window)
{
    // winId() creates the native window if there is none yet, so the watch has an id to compare.
    return XConnection() ? Installed<TDestructionWatch>(window.winId()) : nullptr;
}

bool WindowDestroyed()
{
    return destroyed;
}

// Waits for the server's answer at each call. Without a connection or a reply it names the
// program's window, for which waiting::UserAway() is false, so a failure never counts as the user
// being away.
waiting::EKeyboardHolder KeyboardHolder()
{
    using waiting::EKeyboardHolder;
    xcb_connection_t *connection = XConnection();
    if (!connection) {
        return EKeyboardHolder::ProgramWindow;
    }
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr),
            &std::free);
    if (!reply) {
        return EKeyboardHolder::ProgramWindow;
    }
    // This value and XCB_NONE are special answers, not window ids, so both are sorted out before
    // the program's windows are searched.
    if (reply->focus == XCB_INPUT_FOCUS_POINTER_ROOT) {
        return EKeyboardHolder::FollowsPointer;
    }
    if (reply->focus == XCB_NONE) {
        return OnXWayland(connection) ? EKeyboardHolder::WaylandWindow : EKeyboardHolder::NoWindow;
    }
    return IsProgramWindow(reply->focus) ? EKeyboardHolder::ProgramWindow
                                         : EKeyboardHolder::OtherWindow;
}

bool ProgramWindowActive()
{
    xcb_connection_t *connection = XConnection();
    return !connection || IsProgramWindow(ActiveWindow(connection));
}

} // namespace desktop
