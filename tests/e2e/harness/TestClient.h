// quillet_test_client run by a test: started with its options, ready once its window is
// mapped (it prints the window id), recoloured on request, stopped by pid when done.
#pragma once

#include "tests/e2e/harness/TestProcess.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <xcb/xcb.h>

#include <string>
#include <vector>

namespace quillet::e2e {

class TestClient {
public:
    // Starts the client with `options` (see tests/e2e/client/main.cpp) and waits until its
    // window is mapped and managed; fails the test otherwise.
    static TestClient start(XTestDisplay& display, const std::vector<std::string>& options);

    xcb_window_t window() const { return windowId; }
    pid_t pid() const { return process.pid(); }
    TestProcess& processHandle() { return process; }
    // Asks the client to paint itself `rgb` ("00ff00").
    void setColor(XTestDisplay& display, const std::string& rgb);

private:
    TestProcess process;
    xcb_window_t windowId = XCB_NONE;
};

} // namespace quillet::e2e
