#include "platform/x11/X11EventPoster.h"

#include "platform/x11/XReply.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace quillet {

namespace {

constexpr std::uint8_t wheelUp = 4;
constexpr std::uint8_t wheelDown = 5;
constexpr std::uint8_t wheelLeft = 6;
constexpr std::uint8_t wheelRight = 7;

struct ScrollTarget {
    xcb_window_t window = XCB_WINDOW_NONE;
    std::int16_t x = 0;
    std::int16_t y = 0;
};

// Walks down from `top` to the deepest mapped child that holds the root point (x, y).
Result<ScrollTarget> deepestChildAt(xcb_connection_t* c, xcb_window_t root, xcb_window_t top,
                                    std::int16_t x, std::int16_t y) {
    ScrollTarget found{top, x, y};
    xcb_window_t from = root;
    xcb_window_t into = top;
    // Bounded: a client cannot make the walk go on for ever by restacking while it runs.
    for (int depth = 0; depth < 64 && into != XCB_WINDOW_NONE; ++depth) {
        xcb_generic_error_t* raw = nullptr;
        XReply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, from, into, found.x, found.y), &raw));
        XErrorPtr error(raw);
        if (error) {
            if (depth == 0)
                return std::unexpected(error->error_code == xBadWindow
                                           ? Error{ErrorCode::notFound, "the window was closed"}
                                           : errorFromX(*error, "TranslateCoordinates"));
            // A child went away under us: its parent is as deep as we get.
            break;
        }
        if (!reply)
            return fail(ErrorCode::unavailable, "the X server did not answer");
        found = {into, reply->dst_x, reply->dst_y};
        from = into;
        into = reply->child;
    }
    return found;
}

xcb_void_cookie_t sendButton(xcb_connection_t* c, xcb_window_t root, const ScrollTarget& target,
                             std::int16_t rootX, std::int16_t rootY, std::uint8_t button,
                             bool press) {
    // SendEvent copies a fixed 32 bytes.
    union {
        xcb_button_press_event_t event;
        char bytes[32];
    } message{};
    message.event.response_type = press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE;
    message.event.detail = button;
    message.event.time = XCB_CURRENT_TIME;
    message.event.root = root;
    message.event.event = target.window;
    message.event.child = XCB_WINDOW_NONE;
    message.event.root_x = rootX;
    message.event.root_y = rootY;
    message.event.event_x = target.x;
    message.event.event_y = target.y;
    // The release carries the button's own mask, as a real one does.
    message.event.state = press ? 0 : static_cast<std::uint16_t>(XCB_BUTTON_MASK_1 << (button - 1));
    message.event.same_screen = 1;
    const std::uint32_t mask = press ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE;
    return xcb_send_event_checked(c, 1, target.window, mask, message.bytes);
}

// Whole notches of `amount`, leaving the fraction in it.
int takeNotches(double& amount) {
    const double whole = std::trunc(amount);
    amount -= whole;
    return static_cast<int>(whole);
}

} // namespace

X11EventPoster::X11EventPoster(std::shared_ptr<XConnection> connection)
    : connection(std::move(connection)) {}

Status X11EventPoster::postScroll(WindowId window, Point location, ScrollDelta delta) {
    if (!connection->isAlive())
        return fail(ErrorCode::unavailable, "the connection to the X server is gone");
    if (window != pendingWindow) {
        pendingWindow = window;
        pending = {};
    }
    pending.horizontal += delta.horizontal;
    pending.vertical += delta.vertical;
    const int vertical = takeNotches(pending.vertical);
    const int horizontal = takeNotches(pending.horizontal);
    if (vertical == 0 && horizontal == 0)
        return {};

    xcb_connection_t* c = connection->get();
    const auto rootX = static_cast<std::int16_t>(std::lround(location.x));
    const auto rootY = static_cast<std::int16_t>(std::lround(location.y));
    auto target = deepestChildAt(c, connection->root(), window, rootX, rootY);
    if (!target)
        return std::unexpected(target.error());

    const auto send = [&](std::uint8_t button, int times) -> Status {
        for (int i = 0; i < times; ++i) {
            for (bool press : {true, false}) {
                XErrorPtr error(xcb_request_check(
                    c, sendButton(c, connection->root(), *target, rootX, rootY, button, press)));
                if (error)
                    return std::unexpected(error->error_code == xBadWindow
                                               ? Error{ErrorCode::notFound, "the window was closed"}
                                               : errorFromX(*error, "SendEvent"));
            }
        }
        return {};
    };
    // Positive vertical scrolls up, positive horizontal scrolls left.
    if (auto sent = send(vertical > 0 ? wheelUp : wheelDown, std::abs(vertical)); !sent)
        return sent;
    return send(horizontal > 0 ? wheelLeft : wheelRight, std::abs(horizontal));
}

} // namespace quillet
