// Button presses on another client's window, seen on a connection of the test's own: it
// selects ButtonPress on the window (which only one client may do, so the window's own
// client must not). Proves a click went through whatever lies above the window.
#pragma once

#include "core/geometry/Point.h"

#include <xcb/xcb.h>

#include <chrono>
#include <optional>

namespace quillet::e2e {

class PressWatcher {
public:
    explicit PressWatcher(xcb_window_t window);
    PressWatcher(const PressWatcher&) = delete;
    PressWatcher& operator=(const PressWatcher&) = delete;
    ~PressWatcher();

    // The selection was accepted.
    bool isWatching() const { return watching; }
    // The root position of the next press on the window; nothing by the deadline.
    std::optional<Point> waitForPress(std::chrono::milliseconds timeout);

private:
    xcb_connection_t* c = nullptr;
    bool watching = false;
};

} // namespace quillet::e2e
