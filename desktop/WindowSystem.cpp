// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSystem.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QList>
#include <QLoggingCategory>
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

bool destroyed = false;

xcb_connection_t *XConnection()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

void End()
{
    destroyed = true;
    std::fputs("The game's window was destroyed by another program: the game ends.\n", stderr);
    // Whatever the program still does with the window fails on the X server, as expected now.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.*=false"));
    QCoreApplication::exit(EXIT_FAILURE);
}

class TDestructionWatch : public QAbstractNativeEventFilter
{
public:
    explicit TDestructionWatch(WId window) : FWindow(window) { }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (destroyed || type != "xcb_generic_event_t") {
            return false;
        }
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & ~0x80) == XCB_DESTROY_NOTIFY
            && static_cast<const xcb_destroy_notify_event_t *>(message)->window == FWindow) {
            End();
        }
        return false;
    }

private:
    WId FWindow;
};

xcb_atom_t Atom(xcb_connection_t *connection, const char *name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(
                    connection,
                    xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
                    nullptr),
            &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

void SendToWindowManager(xcb_connection_t *connection, const xcb_client_message_event_t &event)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}

void SetTakeFocus(xcb_connection_t *connection, xcb_window_t window, bool offered)
{
    const xcb_atom_t protocolsAtom = Atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t takeFocus = Atom(connection, "WM_TAKE_FOCUS");
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(
                    connection,
                    xcb_get_property(connection, 0, window, protocolsAtom, XCB_ATOM_ATOM, 0, 64),
                    nullptr),
            &std::free);
    if (!reply || reply->format != 32) {
        return;
    }
    const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    QList<xcb_atom_t> protocols(values, values + xcb_get_property_value_length(reply.get()) / 4);
    protocols.removeAll(takeFocus);
    if (offered) {
        protocols.append(takeFocus);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, protocolsAtom, XCB_ATOM_ATOM, 32,
                        uint32_t(protocols.size()), protocols.constData());
    xcb_flush(connection);
}

// The window the window manager shows as active.
xcb_window_t ActiveWindow()
{
    xcb_connection_t *connection = XConnection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(connection,
                                   xcb_get_property(connection, 0, root,
                                                    Atom(connection, "_NET_ACTIVE_WINDOW"),
                                                    XCB_ATOM_WINDOW, 0, 1),
                                   nullptr),
            &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
        return XCB_WINDOW_NONE;
    }
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
}

bool IsProgramWindow(xcb_window_t window)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [window](const QWidget *widget) {
        return widget->internalWinId() == window;
    });
}

// A filter of X events, watching from now until it goes.
template<typename Filter, typename... Args>
std::unique_ptr<QAbstractNativeEventFilter> Installed(Args &&...args)
{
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
WId CreateMark()
{
    xcb_connection_t *connection = XConnection();
    if (!connection) {
        return 0;
    }
    const xcb_window_t mark = xcb_generate_id(connection);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, mark, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    xcb_flush(connection);
    return mark;
}

// A size change of an unmapped window is the window manager's to make: it comes back once the
// window manager has handled what was sent to it before.
void SendMark(WId mark)
{
    xcb_connection_t *connection = XConnection();
    if (!connection || !mark) {
        return;
    }
    const uint32_t width = 2;
    xcb_configure_window(connection, xcb_window_t(mark), XCB_CONFIG_WINDOW_WIDTH, &width);
    xcb_flush(connection);
}

void DestroyMark(WId mark)
{
    xcb_connection_t *connection = XConnection();
    if (connection && mark) {
        xcb_destroy_window(connection, xcb_window_t(mark));
        xcb_flush(connection);
    }
}

TReturnSign ReadReturnSign(const QByteArray &type, const void *message, WId box, WId mark)
{
    TReturnSign sign;
    if (type != "xcb_generic_event_t") {
        return sign;
    }
    const auto &event = *static_cast<const xcb_generic_event_t *>(message);
    switch (event.response_type & ~0x80) {
    case XCB_MAP_NOTIFY:
        if (reinterpret_cast<const xcb_map_notify_event_t &>(event).window == box) {
            sign.Kind = TReturnSign::BoxMapped;
        }
        break;
    case XCB_CONFIGURE_NOTIFY:
        if (reinterpret_cast<const xcb_configure_notify_event_t &>(event).window == mark) {
            sign.Kind = TReturnSign::MarkBack;
        }
        break;
    case XCB_FOCUS_IN:
        if (ProgramHasKeyboard()) {
            sign.Kind = TReturnSign::KeyboardToProgram;
        }
        break;
    case XCB_PROPERTY_NOTIFY: {
        const auto &property = reinterpret_cast<const xcb_property_notify_event_t &>(event);
        static const xcb_atom_t activeWindow = Atom(XConnection(), "_NET_ACTIVE_WINDOW");
        if (property.atom == activeWindow && IsProgramWindow(ActiveWindow())) {
            sign.Kind = TReturnSign::ProgramActive;
            sign.Time = property.time;
        }
        break;
    }
    case XCB_CLIENT_MESSAGE: {
        const auto &client = reinterpret_cast<const xcb_client_message_event_t &>(event);
        static const xcb_atom_t takeFocus = Atom(XConnection(), "WM_TAKE_FOCUS");
        if (client.window == box && client.format == 32 && client.data.data32[0] == takeFocus) {
            sign.Kind = TReturnSign::TakeFocusAsked;
            sign.Time = client.data.data32[1];
        }
        break;
    }
    default:
        break;
    }
    return sign;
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
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window.internalWinId());
    event.type = Atom(connection, "_NET_WM_STATE");
    event.data.data32[0] = ask ? add : remove;
    event.data.data32[1] = Atom(connection, "_NET_WM_STATE_DEMANDS_ATTENTION");
    event.data.data32[3] = fromAnApplication;
    SendToWindowManager(connection, event);
}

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
    return XConnection() ? Installed<TDestructionWatch>(window.winId()) : nullptr;
}

bool WindowDestroyed()
{
    return destroyed;
}

// Without a window manager the keyboard often follows the pointer, and the X server names no
// window that has it: the program's windows may have it then, as elsewhere than on X.
bool ProgramHasKeyboard()
{
    xcb_connection_t *connection = XConnection();
    if (!connection) {
        return true;
    }
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr),
            &std::free);
    if (!reply || reply->focus == XCB_NONE || reply->focus == XCB_INPUT_FOCUS_POINTER_ROOT) {
        return true;
    }
    return IsProgramWindow(reply->focus);
}

} // namespace desktop
