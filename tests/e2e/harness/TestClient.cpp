/*
 * Starts the test client program with the given options, takes the window id it prints as its
 * first output line, and waits until the window manager lists that window and the window is
 * viewable. setColor only writes a string property on that window.
 */
#include "tests/e2e/harness/TestClient.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillet::e2e {

TestClient TestClient::start(XTestDisplay& display, const std::vector<std::string>& options) {
    std::vector<std::string> argv{QUILLET_TEST_CLIENT};
    argv.insert(argv.end(), options.begin(), options.end());
    TestClient client;
    client.process = TestProcess::start(argv, true);
    // Generous: a loaded machine can take seconds to start a client; a passing test never waits
    // this long.
    auto line = client.process.readLine(std::chrono::seconds(30));
    if (!line || line->rfind("window 0x", 0) != 0) {
        ADD_FAILURE() << "the test client did not report its window";
        return client;
    }
    // substr(7) drops "window " but keeps the 0x prefix, which stoul in base 16 accepts: "window
    // 0x1a00003" gives 0x1a00003.
    client.windowId = xcb_window_t(std::stoul(line->substr(7), nullptr, 16));
    // Being listed in _NET_CLIENT_LIST and being viewable are both required, so the window is both
    // managed and mapped.
    const bool managed = display.waitUntil([&] {
        auto clients = display.clientList();
        return std::find(clients.begin(), clients.end(), client.windowId) != clients.end() &&
               display.isViewable(client.windowId);
    });
    EXPECT_TRUE(managed) << "the window manager did not manage the test client's window";
    return client;
}

void TestClient::setColor(XTestDisplay& display, const std::string& rgb) {
    display.setStringProperty(windowId, "_QUILLET_TEST_COLOR", rgb);
}

} // namespace quillet::e2e
