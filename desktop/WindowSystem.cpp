// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSystem.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QList>
#include <QLoggingCategory>
#include <QTimer>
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

// Watches for the user's return while the box waits.
// The box is offered WM_TAKE_FOCUS only once it is mapped, as some window managers give every new
// window the keyboard. It is offered it before Qt takes in the map: Qt then asks the window manager
// to activate the box, as it does any modal window it shows, and a window manager that may neither
// give the box the keyboard nor ask it to take it gives its frame the keyboard instead (mutter).
// Some window managers answer Qt's request by asking the box to take the keyboard, though the user
// is still away. That answer comes before the one to a mark sent after the request through the
// window manager's own queue: a size change for an unmapped window of the watch's, which the window
// manager makes in its turn. Only a request to take the keyboard after the mark is back is the
// user's.
class TReturnWatch : public QAbstractNativeEventFilter
{
public:
    TReturnWatch(xcb_window_t box, std::function<void(quint32)> back)
        : FBox(box),
          FMark(xcb_generate_id(XConnection())),
          FBack(std::move(back)),
          FTakeFocus(Atom(XConnection(), "WM_TAKE_FOCUS")),
          FActiveWindow(Atom(XConnection(), "_NET_ACTIVE_WINDOW"))
    {
        xcb_connection_t *connection = XConnection();
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, FMark, screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
        SetTakeFocus(connection, FBox, false);
    }

    ~TReturnWatch() override
    {
        xcb_destroy_window(XConnection(), FMark);
        SetTakeFocus(XConnection(), FBox, true);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (!FBack || type != "xcb_generic_event_t") {
            return false;
        }
        const auto &event = *static_cast<const xcb_generic_event_t *>(message);
        quint32 time = XCB_CURRENT_TIME;
        if (IsMapped(event)) {
            SetTakeFocus(XConnection(), FBox, true);
            // Qt asks for the activation as it takes in the same event.
            QTimer::singleShot(0, &FContext, [this] { SendMark(); });
        } else if (IsMarkBack(event)) {
            FMarkBack = true;
        } else if (IsReturn(event, &time)) {
            std::exchange(FBack, nullptr)(time);
        }
        return false;
    }

private:
    bool IsMapped(const xcb_generic_event_t &event) const
    {
        return (event.response_type & ~0x80) == XCB_MAP_NOTIFY
                && reinterpret_cast<const xcb_map_notify_event_t &>(event).window == FBox;
    }

    void SendMark()
    {
        const uint32_t width = 2;
        xcb_configure_window(XConnection(), FMark, XCB_CONFIG_WINDOW_WIDTH, &width);
        xcb_flush(XConnection());
    }

    bool IsMarkBack(const xcb_generic_event_t &event) const
    {
        return (event.response_type & ~0x80) == XCB_CONFIGURE_NOTIFY
                && reinterpret_cast<const xcb_configure_notify_event_t &>(event).window == FMark;
    }

    // The X server gives one of the windows the keyboard, or the window manager makes one the
    // active one, or asks the box that takes no keyboard to take it, as it does when the user
    // activates the box's window.
    bool IsReturn(const xcb_generic_event_t &event, quint32 *time) const
    {
        switch (event.response_type & ~0x80) {
        case XCB_FOCUS_IN:
            return ProgramHasKeyboard();
        case XCB_PROPERTY_NOTIFY: {
            const auto &property = reinterpret_cast<const xcb_property_notify_event_t &>(event);
            *time = property.time;
            return property.atom == FActiveWindow && IsProgramWindow(ActiveWindow());
        }
        case XCB_CLIENT_MESSAGE: {
            const auto &client = reinterpret_cast<const xcb_client_message_event_t &>(event);
            *time = client.data.data32[1];
            return FMarkBack && client.window == FBox && client.format == 32
                    && client.data.data32[0] == FTakeFocus;
        }
        default:
            return false;
        }
    }

    xcb_window_t FBox;
    xcb_window_t FMark;
    bool FMarkBack = false;
    std::function<void(quint32)> FBack;
    xcb_atom_t FTakeFocus;
    xcb_atom_t FActiveWindow;
    QObject FContext;
};

// A filter of X events, watching from now until it goes.
template<typename Filter, typename... Args>
std::unique_ptr<QAbstractNativeEventFilter> Installed(Args &&...args)
{
    auto filter = std::make_unique<Filter>(std::forward<Args>(args)...);
    qApp->installNativeEventFilter(filter.get());
    return filter;
}

} // namespace

std::unique_ptr<QAbstractNativeEventFilter> WhenTheUserIsBack(const QWidget &box,
                                                              std::function<void(quint32)> back)
{
    return XConnection()
            ? Installed<TReturnWatch>(xcb_window_t(box.internalWinId()), std::move(back))
            : nullptr;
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
