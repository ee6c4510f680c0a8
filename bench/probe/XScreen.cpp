// SPDX-License-Identifier: GPL-3.0-or-later
#include "XScreen.h"

#include <xcb/xtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

template<typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// xcb hands out replies allocated with malloc, so they go back through free. A null reply gives an
// empty pointer, which callers test for a failed request.
template<typename Reply>
ReplyPtr<Reply> Owned(Reply *reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

// All three channels must be below 96, so 0x5f5f5f counts as dark and 0x606060 does not. A strong
// colour such as pure red fails on its one bright channel.
bool IsDark(std::uint32_t pixel)
{
    constexpr std::uint32_t darkest = 96;
    return ((pixel >> 16) & 0xff) < darkest && ((pixel >> 8) & 0xff) < darkest
            && (pixel & 0xff) < darkest;
}

// A server that is busy starting or resetting refuses connections for a moment.
xcb_connection_t *Connect()
{
    // Fifty tries, 100 ms apart, give the server about five seconds.
    for (int attempt = 0; attempt < 50; ++attempt) {
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        if (!xcb_connection_has_error(connection)) {
            return connection;
        }
        // xcb_connect returns an object even when it fails, and that has to be released too.
        xcb_disconnect(connection);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    throw std::runtime_error("cannot open the display named by DISPLAY");
}

} // namespace

Snapshot::Snapshot(int width, std::vector<std::uint32_t> pixels)
    : FWidth(width), FPixels(std::move(pixels))
{ }

// Rows lie one after another, so with a width of 10, (3, 2) is index 23. Keep x below the width:
// at() checks the index alone, and a larger x can land in the next row.
std::uint32_t Snapshot::Pixel(int x, int y) const
{
    return FPixels.at(static_cast<std::size_t>(y * FWidth + x));
}

int Snapshot::DarkPixels(Area region) const
{
    int count = 0;
    for (int y = region.y; y < region.y + region.height; ++y) {
        for (int x = region.x; x < region.x + region.width; ++x) {
            count += IsDark(Pixel(x, y)) ? 1 : 0;
        }
    }
    return count;
}

XScreen::XScreen() : FConnection(Connect())
{
    // Takes the root window of the first screen; searches, grabs and pointer input all refer to
    // it.
    FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
    auto xtest = Owned(xcb_test_get_version_reply(
            FConnection, xcb_test_get_version(FConnection, 2, 2), nullptr));
    if (!xtest) {
        throw std::runtime_error("the display has no XTEST extension");
    }
}

XScreen::~XScreen()
{
    xcb_disconnect(FConnection);
}

xcb_window_t XScreen::FindWindow(const std::string &title)
{
    // Any property type is accepted, because titles are stored under different text types; the
    // bytes alone decide.
    return FindTopLevel(XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, title);
}

xcb_window_t XScreen::FindTransientFor(xcb_window_t owner)
{
    // The property holds a window id, so the id's own bytes are compared rather than its digits.
    std::string value(sizeof owner, '\0');
    std::memcpy(value.data(), &owner, sizeof owner);
    return FindTopLevel(XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, value);
}

// Looks at direct children of the root. The requests all go out before the first reply is read, so
// the search costs about one round trip instead of one per window.
xcb_window_t XScreen::FindTopLevel(xcb_atom_t property, xcb_atom_t type, const std::string &value)
{
    auto tree
            = Owned(xcb_query_tree_reply(FConnection, xcb_query_tree(FConnection, FRoot), nullptr));
    if (!tree) {
        return 0;
    }
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    std::vector<xcb_get_property_cookie_t> cookies;
    for (int i = 0; i < count; ++i) {
        // The length counts units of four bytes, so up to 1024 bytes of the value come back.
        cookies.push_back(xcb_get_property(FConnection, 0, children[i], property, type, 0, 256));
    }
    xcb_window_t found = 0;
    for (int i = 0; i < count; ++i) {
        auto reply = Owned(xcb_get_property_reply(FConnection, cookies[i], nullptr));
        // The loop goes on after a match so that the remaining replies are collected and freed. A
        // window that closed meanwhile has no reply and is passed over.
        if (!found && reply) {
            const auto *bytes = static_cast<const char *>(xcb_get_property_value(reply.get()));
            const int length = xcb_get_property_value_length(reply.get());
            if (std::string(bytes, length) == value) {
                found = children[i];
            }
        }
    }
    return found;
}

// A window that no longer exists gives no reply and counts as not viewable, which lets a wait for
// a box to close end.
bool XScreen::IsViewable(xcb_window_t window)
{
    auto attributes = Owned(xcb_get_window_attributes_reply(
            FConnection, xcb_get_window_attributes(FConnection, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

Point XScreen::Origin(xcb_window_t window)
{
    auto origin = Owned(xcb_translate_coordinates_reply(
            FConnection, xcb_translate_coordinates(FConnection, window, FRoot, 0, 0), nullptr));
    if (!origin) {
        throw std::runtime_error("the window has gone");
    }
    return {origin->dst_x, origin->dst_y};
}

// Reads from the root window, so anything lying over the area is captured as well.
Snapshot XScreen::Grab(Area area)
{
    auto image = Owned(xcb_get_image_reply(
            FConnection,
            xcb_get_image(FConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, FRoot,
                          static_cast<std::int16_t>(area.x), static_cast<std::int16_t>(area.y),
                          static_cast<std::uint16_t>(area.width),
                          static_cast<std::uint16_t>(area.height), ~0u),
            nullptr));
    const std::size_t count = static_cast<std::size_t>(area.width) * area.height;
    // The size is checked before the copy below, which relies on four bytes per pixel: 10 by 10
    // pixels must bring 400 bytes. An area reaching off the screen gets no image and ends here
    // too.
    if (!image || image->depth != 24
        || static_cast<std::size_t>(xcb_get_image_data_length(image.get())) != count * 4) {
        throw std::runtime_error("the screen is not a 24-bit, 32 bits per pixel one");
    }
    std::vector<std::uint32_t> pixels(count);
    std::memcpy(pixels.data(), xcb_get_image_data(image.get()), count * 4);
    for (auto &pixel : pixels) {
        // At depth 24 the top byte carries no colour; clearing it lets pixels be compared with
        // 0xRRGGBB values.
        pixel &= 0xffffff;
    }
    return Snapshot(area.width, std::move(pixels));
}

void XScreen::MovePointer(Point to)
{
    // Detail 0 makes the motion absolute, in root coordinates.
    FakeInput(XCB_MOTION_NOTIFY, 0, to);
}

// Presses and releases the left button wherever the pointer is, so move it first. The empty point
// is ignored for button events.
void XScreen::Click()
{
    FakeInput(XCB_BUTTON_PRESS, 1, {});
    FakeInput(XCB_BUTTON_RELEASE, 1, {});
}

void XScreen::FakeInput(std::uint8_t type, std::uint8_t detail, Point at)
{
    xcb_test_fake_input(FConnection, type, detail, XCB_CURRENT_TIME, FRoot,
                        static_cast<std::int16_t>(at.x), static_cast<std::int16_t>(at.y), 0);
    Sync();
}

// The server handles a connection's requests in order, so once this small query is answered, the
// input sent before it has been processed. The answer itself is not used.
void XScreen::Sync()
{
    std::free(xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr));
}
