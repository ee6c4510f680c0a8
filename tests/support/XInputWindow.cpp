// SPDX-License-Identifier: GPL-3.0-or-later
#include "XInputWindow.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Talks to the X server through xcb to put up a window and note the input it gets. Open must
// succeed first, since the queries use its connection. Events wait in xcb's queue until Clicks or
// Keys calls ReadEvents, which sorts them into two lists that only grow, so a caller sees the
// whole history each time. The other queries ask the server afresh and fall back to a null, zero
// or negative value when no reply comes.
template<typename Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

// xcb leaves its replies and events to the caller, to be released with free(); wrapping them does
// so on every way out.
template<typename Reply>
XcbReply<Reply> Owned(Reply *reply)
{
    return XcbReply<Reply>(reply, &std::free);
}

// X numbers the keys of an evdev keyboard from 8 on: XWayland's, as X servers on Linux do.
constexpr int EvdevToXKeycode = 8;

// ICCCM's hints, of which only "takes the keyboard": yes.
constexpr quint32 InputHint = 1;

} // namespace

XInputWindow::~XInputWindow()
{
    // xcb_connect gives an object even when it fails, and that one must be released too; the
    // pointer is null only if Open was not called.
    if (FConnection) {
        xcb_disconnect(FConnection);
    }
}

QString XInputWindow::Open(const QString &caption, QSize size)
{
    FConnection = xcb_connect(nullptr, nullptr);
    if (const int error = xcb_connection_has_error(FConnection); error != 0) {
        return QStringLiteral("cannot connect to the X display \"%1\" (xcb error %2)")
                .arg(qEnvironmentVariable("DISPLAY"))
                .arg(error);
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
    FWindow = xcb_generate_id(FConnection);
    // The values must follow the order of the mask's bits: back pixel first, then event mask.
    const quint32 values[]
            = {screen->white_pixel, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS};
    xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, FWindow, screen->root, 0, 0, size.width(),
                      size.height(), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const QByteArray name = caption.toUtf8();
    xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, FWindow, Atom("_NET_WM_NAME"),
                        Atom("UTF8_STRING"), 8, name.size(), name.constData());
    // WM_HINTS has nine 32-bit fields; the first says which others count, the second is the input
    // hint, and the rest stay zero.
    const quint32 hints[9] = {InputHint, 1};
    xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, FWindow, XCB_ATOM_WM_HINTS,
                        XCB_ATOM_WM_HINTS, 32, 9, hints);
    // Above the other windows, so that a click on the other program leaves it in sight.
    const xcb_atom_t above = Atom("_NET_WM_STATE_ABOVE");
    // Set before the window is mapped, as a window manager reads the initial state from this
    // property at that time.
    xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, FWindow, Atom("_NET_WM_STATE"),
                        XCB_ATOM_ATOM, 32, 1, &above);
    xcb_map_window(FConnection, FWindow);
    // xcb keeps requests in a buffer; without the flush the window might not appear until a later
    // call sends them.
    xcb_flush(FConnection);
    return {};
}

bool XInputWindow::Viewable()
{
    const auto reply = Owned(xcb_get_window_attributes_reply(
            FConnection, xcb_get_window_attributes(FConnection, FWindow), nullptr));
    // Viewable asks more than mapped: the ancestors, such as a window manager's frame, must be
    // mapped too.
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

QRect XInputWindow::Geometry()
{
    const auto geometry = Owned(
            xcb_get_geometry_reply(FConnection, xcb_get_geometry(FConnection, FWindow), nullptr));
    // The geometry's own x and y are relative to the parent, perhaps a frame, so the window's
    // origin is translated to the root instead.
    const auto place = Owned(xcb_translate_coordinates_reply(
            FConnection, xcb_translate_coordinates(FConnection, FWindow, Root(), 0, 0), nullptr));
    if (!geometry || !place || !Viewable()) {
        return {};
    }
    return QRect(place->dst_x, place->dst_y, geometry->width, geometry->height);
}

QList<QPoint> XInputWindow::Clicks()
{
    ReadEvents();
    return FClicks;
}

QList<int> XInputWindow::Keys()
{
    ReadEvents();
    return FKeys;
}

QPoint XInputWindow::Pointer()
{
    const auto reply = Owned(
            xcb_query_pointer_reply(FConnection, xcb_query_pointer(FConnection, Root()), nullptr));
    return reply ? QPoint(reply->root_x, reply->root_y) : QPoint(-1, -1);
}

xcb_window_t XInputWindow::InputFocus()
{
    const auto reply = Owned(
            xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr));
    return reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_window_t XInputWindow::ActiveWindow()
{
    const auto reply = Owned(xcb_get_property_reply(FConnection,
                                                    xcb_get_property(FConnection, 0, Root(),
                                                                     Atom("_NET_ACTIVE_WINDOW"),
                                                                     XCB_ATOM_WINDOW, 0, 1),
                                                    nullptr));
    // One 32-bit item is asked for; a missing property has length 0 and so means no active window.
    if (!reply || xcb_get_property_value_length(reply.get()) != sizeof(xcb_window_t)) {
        return XCB_WINDOW_NONE;
    }
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
}

void XInputWindow::ReadEvents()
{
    // Polling does not block: the loop ends once no event is waiting.
    while (xcb_generic_event_t *received = xcb_poll_for_event(FConnection)) {
        const auto event = Owned(received);
        // The top bit marks events sent by a client with SendEvent; without it both kinds match
        // the same case.
        switch (event->response_type & ~0x80) {
        case XCB_BUTTON_PRESS: {
            const auto *press = reinterpret_cast<const xcb_button_press_event_t *>(received);
            if (press->detail == XCB_BUTTON_INDEX_1) {
                FClicks.append(QPoint(press->root_x, press->root_y));
            }
            break;
        }
        case XCB_KEY_PRESS:
            // X keycode 36 becomes 28, evdev's code for Return.
            FKeys.append(reinterpret_cast<const xcb_key_press_event_t *>(received)->detail
                         - EvdevToXKeycode);
            break;
        default:
            break;
        }
    }
}

xcb_atom_t XInputWindow::Atom(const char *name)
{
    // The 0 lets the server create a name it does not know yet.
    const auto reply = Owned(xcb_intern_atom_reply(
            FConnection,
            xcb_intern_atom(FConnection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

xcb_window_t XInputWindow::Root() const
{
    return xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
}
