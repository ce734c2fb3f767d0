// The tests' own view of the X server: a connection of its own, raw reads of the window
// manager's properties (an oracle that does not go through the code under test), pixels read
// back from the root, the requests a user's actions would make, and waiting for a condition.
#pragma once

#include "core/geometry/Rect.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillet::e2e {

struct WindowQuery {
    std::optional<pid_t> pid;
    std::optional<std::string> wmClass;
    std::optional<std::string> title;
};

class XTestDisplay {
public:
    // Connects to $DISPLAY; check isConnected().
    XTestDisplay();
    XTestDisplay(const XTestDisplay&) = delete;
    XTestDisplay& operator=(const XTestDisplay&) = delete;
    ~XTestDisplay();

    bool isConnected() const;
    xcb_connection_t* connection() const { return c; }
    xcb_window_t root() const { return rootWindow; }
    xcb_atom_t atom(const std::string& name);

    // Returns once the server has handled every request sent before.
    void roundTrip();
    // Checks `condition` until it holds or the time is up. Between checks it waits for the
    // next change on the root (windows managed, mapped, moved, restacked, properties) or a
    // short interval, whichever comes first; each check sees the server's current state.
    bool waitUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // _NET_CLIENT_LIST_STACKING as published: bottom to top.
    std::vector<xcb_window_t> stackingBottomToTop();
    std::vector<xcb_window_t> clientList();
    std::vector<xcb_window_t> findWindows(const WindowQuery& query);
    std::optional<xcb_window_t> findWindow(const WindowQuery& query);

    bool exists(xcb_window_t window);
    bool isViewable(xcb_window_t window);
    std::vector<std::uint32_t> cardinals(xcb_window_t window, const std::string& property);
    std::vector<xcb_atom_t> atomList(xcb_window_t window, const std::string& property);
    bool hasWmState(xcb_window_t window, const std::string& state);
    std::optional<std::string> text(xcb_window_t window, const std::string& property);
    // A WINDOW-typed property holding one window.
    std::optional<xcb_window_t> windowProperty(xcb_window_t window, const std::string& property);
    std::optional<xcb_window_t> activeWindow() {
        return windowProperty(rootWindow, "_NET_ACTIVE_WINDOW");
    }
    // The geometry of the window's top-level ancestor (the window manager's frame), border
    // included, in root coordinates.
    std::optional<Rect> outerFrame(xcb_window_t window);
    // The window that holds the client: its frame, or itself when unmanaged.
    std::optional<xcb_window_t> topLevelAncestor(xcb_window_t window);

    // The keycode whose first keysym (group 1, no shift) is `keysym` in the core map; 0 when
    // no key has it.
    xcb_keycode_t keycodeOf(xcb_keysym_t keysym);
    // The colour at a root position as 0xRRGGBB.
    std::optional<std::uint32_t> pixelAt(int x, int y);
    // Whether a pixel shows `rgb`: scaling blends colours at edges, so the middle of a solid
    // area is the colour itself give or take rounding.
    static bool isColour(std::optional<std::uint32_t> pixel, std::uint32_t rgb);

    // Minimise the way a pager would: WM_CHANGE_STATE IconicState to the root.
    void iconify(xcb_window_t window);
    // Ask the client to close (WM_DELETE_WINDOW).
    void requestClose(xcb_window_t window);
    void setStringProperty(xcb_window_t window, const std::string& property,
                           const std::string& value);

private:
    xcb_connection_t* c = nullptr;
    xcb_window_t rootWindow = XCB_NONE;
};

} // namespace quillet::e2e
