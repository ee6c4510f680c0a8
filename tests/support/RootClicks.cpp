// SPDX-License-Identifier: GPL-3.0-or-later
#include "RootClicks.h"

#include <QTest>

#include <xcb/xinput.h>

#include <cstdlib>

namespace {

// Raw events go to the root window whoever takes the event itself, and tell that XWayland has
// taken a click in: they come from the second minor version of the extension on.
constexpr uint16_t RawEventsMinorVersion = 1;

// xcb allocates its replies, events and errors with malloc and leaves them to the caller, hence
// std::free as the deleter.
template<typename Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

} // namespace

// Defined here so that the header needs nothing of xcb. The constructor and destructor are
// defaulted below it because unique_ptr needs the complete type to delete it.
struct RootClicks::Connection
{
    xcb_connection_t *X = nullptr;
    uint8_t InputOpcode = 0;
    ~Connection() { xcb_disconnect(X); }
};

RootClicks::RootClicks() = default;
RootClicks::~RootClicks() = default;

// FConnection is set only once everything has succeeded: on an early return the local connection
// is closed, and a later call starts afresh.
QString RootClicks::Listen()
{
    if (FConnection) {
        return {};
    }
    auto connection = std::make_unique<Connection>();
    connection->X = xcb_connect(nullptr, nullptr);
    xcb_connection_t *c = connection->X;
    if (xcb_connection_has_error(c)) {
        return QStringLiteral("cannot connect to the X server");
    }
    const xcb_query_extension_reply_t *input = xcb_get_extension_data(c, &xcb_input_id);
    if (!input || !input->present) {
        return QStringLiteral("the X server has no XInput extension");
    }
    const XcbReply<xcb_input_xi_query_version_reply_t> version(
            xcb_input_xi_query_version_reply(
                    c, xcb_input_xi_query_version(c, 2, RawEventsMinorVersion), nullptr),
            &std::free);
    // The server answers with the version it will speak: 2.0 is refused here, 2.1 is enough.
    if (!version || version->major_version < 2
        || (version->major_version == 2 && version->minor_version < RawEventsMinorVersion)) {
        return QStringLiteral("the X server's XInput extension gives no raw events");
    }
    // The request reads the mask from the memory right after the header, so the two fields must
    // stay in this order; the 1 in the header counts the mask's 32-bit words.
    struct
    {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } selection {{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                 XCB_INPUT_XI_EVENT_MASK_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (XcbReply<xcb_generic_error_t> error(
                xcb_request_check(c,
                                  xcb_input_xi_select_events_checked(c, root, 1, &selection.head)),
                &std::free);
        error) {
        return QStringLiteral("the X server refused to tell the root window's clicks");
    }
    connection->InputOpcode = input->major_opcode;
    FConnection = std::move(connection);
    return {};
}

// Needs a successful Listen first. It drops only the events that have already arrived and does not
// wait for more.
void RootClicks::Forget()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(FConnection->X)) {
        std::free(event);
    }
}

// Needs a successful Listen, and Forget before the click: a release still queued from an earlier
// click would end the wait at once.
RootClicks::Fate RootClicks::Await(int timeout)
{
    bool onTheRoot = false;
    bool released = false;
    const auto taken = [&] {
        // Stops at the first raw release, which leaves the events of later clicks queued. A press
        // seen in one poll is remembered in onTheRoot until its release comes in another.
        while (!released) {
            const XcbReply<xcb_generic_event_t> event(xcb_poll_for_event(FConnection->X),
                                                      &std::free);
            if (!event) {
                return false;
            }
            // The top bit only tells that another client sent the event, so it is masked out.
            // XInput 2 events all share the generic type and are told apart by the extension's
            // opcode, then by event_type.
            if ((event->response_type & ~0x80) != XCB_GE_GENERIC) {
                continue;
            }
            const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event.get());
            if (generic->extension != FConnection->InputOpcode) {
                continue;
            }
            // An ordinary press goes to the nearest window up the tree that selects it, so it gets
            // to the root only when no window below took it.
            onTheRoot = onTheRoot || generic->event_type == XCB_INPUT_BUTTON_PRESS;
            released = generic->event_type == XCB_INPUT_RAW_BUTTON_RELEASE;
        }
        return true;
    };
    if (!QTest::qWaitFor(taken, timeout)) {
        return Fate::NotTakenIn;
    }
    return onTheRoot ? Fate::ReachedTheRoot : Fate::ReachedAWindow;
}
