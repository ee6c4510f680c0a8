// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSystem.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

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

} // namespace

std::unique_ptr<QAbstractNativeEventFilter> EndWhenDestroyed(const QWidget &window)
{
    if (!XConnection()) {
        return nullptr;
    }
    auto watch = std::make_unique<TDestructionWatch>(window.winId());
    qApp->installNativeEventFilter(watch.get());
    return watch;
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
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [&](const QWidget *window) {
        return window->internalWinId() == reply->focus;
    });
}

} // namespace desktop
