// quillet_overlay_driver run by a test (see tests/e2e/driver/main.cpp): one of Quillet's
// overlays on the session's X server, reporting on its output what happened. Also the
// pointer and keyboard actions a person makes on them, and a compositing manager to start.
#pragma once

#include "tests/e2e/harness/TestProcess.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <xcb/xcb.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quillet::e2e {

class OverlayDriver {
public:
    // Starts the driver with `arguments`; fails the test when it cannot start.
    static OverlayDriver start(const std::vector<std::string>& arguments);

    // The rest of the next output line that starts with `prefix` (other lines are skipped);
    // nothing when none comes before the deadline or the output ends.
    std::optional<std::string>
    waitFor(const std::string& prefix,
            std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // waitFor for a line "PREFIX 0xID".
    std::optional<xcb_window_t> waitForWindow(const std::string& prefix);
    TestProcess& process() { return driver; }

private:
    TestProcess driver;
};

// Moves the pointer and waits until it is there (xdotool's --sync waits forever for a
// pointer that is there already).
void movePointer(int x, int y);
// Button 1 down or up where the pointer is.
void pressButton();
void releaseButton();
// A key press and release ("Escape").
void typeKey(const std::string& key);

// A compositing manager (xcompmgr) for the session, stopped with the object; the test fails
// when it does not take the _NET_WM_CM_S0 selection.
class Compositor {
public:
    explicit Compositor(XTestDisplay& display);

private:
    TestProcess process;
};

// Whether the window is an override-redirect window (one the window manager never sees).
bool isOverrideRedirect(XTestDisplay& display, xcb_window_t window);
// The window the X server gives key events to.
xcb_window_t inputFocus(XTestDisplay& display);
// The override-redirect windows of process `pid` that show now (the window manager's client
// list never has them).
std::vector<xcb_window_t> shownOverrideRedirectWindows(XTestDisplay& display, pid_t pid);

} // namespace quillet::e2e
