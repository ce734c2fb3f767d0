/*
 * Opens its own connection to the display named by DISPLAY, selects button presses on one window
 * with a checked request, and waits for a press by draining queued events, then polling the socket
 * until the deadline.
 */
#include "tests/e2e/harness/PressWatcher.h"

#include <poll.h>

#include <cstdlib>
#include <memory>

namespace quillet::e2e {

PressWatcher::PressWatcher(xcb_window_t window) : c(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(c) != 0)
        return;
    const std::uint32_t mask = XCB_EVENT_MASK_BUTTON_PRESS;
    // Checked, so a refusal, such as another client already selecting ButtonPress, comes back here
    // and leaves watching false.
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(
            c, xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &mask)),
        &std::free);
    watching = !error;
}

PressWatcher::~PressWatcher() {
    xcb_disconnect(c);
}

std::optional<Point> PressWatcher::waitForPress(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (watching) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
            // Masking drops the bit that marks a SendEvent event, so those presses count too;
            // other events are discarded.
            if ((event->response_type & 0x7f) == XCB_BUTTON_PRESS) {
                const auto* press = reinterpret_cast<xcb_button_press_event_t*>(event);
                return Point{double(press->root_x), double(press->root_y)};
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(c) != 0)
            return std::nullopt;
        // Sleeps until the socket is readable or the time left runs out; the loop then drains
        // again.
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&fd, 1, int(left.count()));
    }
    return std::nullopt;
}

} // namespace quillet::e2e
