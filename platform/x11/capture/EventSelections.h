// The structure events the capture connection asks for, counted per window: several captured
// windows can share a window manager frame, and the selection is undone only when the last one
// lets go, so a stopped capture leaves nothing selected behind.
#pragma once

#include <xcb/xcb.h>

#include <map>

namespace quillet {

class EventSelections {
public:
    explicit EventSelections(xcb_connection_t* connection) : c(connection) {}

    void select(xcb_window_t window);
    // `destroyed`: the window is gone, so there is nothing to deselect on the server.
    void release(xcb_window_t window, bool destroyed = false);

private:
    xcb_connection_t* c;
    std::map<xcb_window_t, int> counts;
};

} // namespace quillet
