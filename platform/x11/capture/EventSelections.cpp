/*
 * Counts structure-notify selections per window, so the event mask is set on a window's first
 * select and cleared only when its count falls back to zero.
 */
#include "platform/x11/capture/EventSelections.h"

#include <cstdint>

namespace quillet {

void EventSelections::select(xcb_window_t window) {
    // The post-increment sends the request only on the step from 0 to 1; later selects of the same
    // window just count.
    if (counts[window]++ == 0) {
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
    }
}

void EventSelections::release(xcb_window_t window, bool destroyed) {
    auto found = counts.find(window);
    // A release of a window that was never selected is ignored, and a count still above zero keeps
    // the selection on the server.
    if (found == counts.end() || --found->second > 0) {
        return;
    }
    counts.erase(found);
    if (!destroyed) {
        // A window that vanished meanwhile answers BadWindow, which the event loop drops.
        const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &none);
    }
}

} // namespace quillet
