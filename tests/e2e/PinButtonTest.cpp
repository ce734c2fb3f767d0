// The pin button on the real X server: the pointer rests in the top-right corner of a
// window's client area, the button appears there, and a click on it names that window; it
// never takes the focus, lets clicks around it through, and goes when the pointer leaves.
#include "tests/e2e/harness/OverlayDriver.h"
#include "tests/e2e/harness/PressWatcher.h"
#include "tests/e2e/harness/QuilletProcess.h"
#include "tests/e2e/harness/TestClient.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

namespace quillet::e2e {
namespace {

using namespace std::chrono_literals;

// The button's window: the 76.8 x 51.2 button with an 8-pixel margin around it.
constexpr int margin = 8;
constexpr int buttonWidth = 77;
constexpr int buttonHeight = 52;

class PinButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
    }

    // The button's window once it shows; nothing if it does not within `timeout`.
    bool waitForButton(std::chrono::milliseconds timeout = 5s) {
        return display.waitUntil([&] { return display.isViewable(button); }, timeout);
    }
    // The middle of the button, in root coordinates.
    std::pair<int, int> buttonCentre() {
        const auto at = rootGeometry(display, button);
        return {int(at->x) + margin + buttonWidth / 2, int(at->y) + margin + buttonHeight / 2};
    }

    XTestDisplay display;
    OverlayDriver driver;
    xcb_window_t button = XCB_NONE;
};

TEST_F(PinButtonTest, ShowsInsideAnXtermsClientCornerAndItsClickNamesTheXterm) {
    TestProcess xterm = TestProcess::start({"xterm", "-geometry", "80x24+200+150"}, false);
    std::optional<xcb_window_t> terminal;
    ASSERT_TRUE(display.waitUntil([&] {
        terminal = display.findWindow({.pid = xterm.pid(), .wmClass = {}, .title = {}});
        return terminal && display.isViewable(*terminal);
    })) << "xterm did not come up";
    const auto client = rootGeometry(display, *terminal);
    const auto frame = display.outerFrame(*terminal);
    ASSERT_TRUE(client && frame);
    ASSERT_GT(client->y, frame->y) << "the window manager gave it a title bar";
    driver = OverlayDriver::start({"pin-button"});
    const auto id = driver.waitForWindow("button");
    ASSERT_TRUE(id);
    button = *id;
    const auto activeBefore = display.activeWindow();

    // A rest on the title bar above the corner, where the window manager's buttons are, shows
    // nothing.
    movePointer(int(client->x + client->width) - 15, int(client->y) - 5);
    EXPECT_FALSE(waitForButton(1500ms)) << "the button came up on the title bar";

    const auto before = display.pixelAt(int(client->x + client->width) - 10 - buttonWidth - 6,
                                        int(client->y) + 10 - 6);
    movePointer(int(client->x + client->width) - 15, int(client->y) + 15);
    // The pointer is there once movePointer returns.
    const auto rested = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitForButton()) << "no button after resting in the client area's corner";
    const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - rested);
    std::printf("the pin button appeared %lld ms after the pointer came to rest\n",
                static_cast<long long>(delay.count()));

    const auto at = rootGeometry(display, button);
    ASSERT_TRUE(at);
    EXPECT_TRUE(isOverrideRedirect(display, button));
    EXPECT_NEAR(at->x + margin + buttonWidth, client->x + client->width - 10, 1);
    EXPECT_NEAR(at->y + margin, client->y + 10, 1);
    // Without a compositor the window is cut to the button: beside it the xterm still shows.
    EXPECT_EQ(display.pixelAt(int(at->x) + 2, int(at->y) + 2), before);
    const auto [cx, cy] = buttonCentre();
    EXPECT_TRUE(display.waitUntil([&] { return display.pixelAt(cx - 30, cy + 15) != before; }))
        << "the button itself does not show";
    std::printf("screenshot of the pin button: %s\n", saveScreenshot("pin-button").c_str());

    movePointer(cx, cy);
    pressButton();
    releaseButton();
    const auto trigger = driver.waitFor("trigger 0x");
    ASSERT_TRUE(trigger);
    EXPECT_EQ(xcb_window_t(std::stoul(*trigger, nullptr, 16)), *terminal);
    EXPECT_TRUE(display.waitUntil([&] { return !display.isViewable(button); }))
        << "the button stays after the click";
    EXPECT_EQ(display.activeWindow(), activeBefore) << "the click changed the active window";
    EXPECT_NE(inputFocus(display), button) << "the button took the focus";
}

TEST_F(PinButtonTest, ClicksAroundTheButtonReachTheWindowAndLeavingHidesIt) {
    // With a compositing manager the button's shadow shows around it, and the window is not cut
    // to the button: its input area alone lets those clicks through.
    Compositor compositor(display);
    TestClient client = TestClient::start(display, {"--color", "3060c0", "--size", "640x360",
                                                    "--pos", "300,200", "--title", "Target"});
    PressWatcher presses(client.window());
    ASSERT_TRUE(presses.isWatching());
    const auto area = rootGeometry(display, client.window());
    ASSERT_TRUE(area);
    driver = OverlayDriver::start({"pin-button"});
    const auto id = driver.waitForWindow("button");
    ASSERT_TRUE(id);
    button = *id;

    movePointer(int(area->x + area->width) - 12, int(area->y) + 12);
    ASSERT_TRUE(waitForButton());
    const auto at = rootGeometry(display, button);
    ASSERT_TRUE(at);
    // The margin left of the button, inside the button's window and the corner area.
    movePointer(int(at->x) + 3, int(at->y) + margin + buttonHeight / 2);
    pressButton();
    releaseButton();
    EXPECT_TRUE(presses.waitForPress(3s)) << "a click beside the button did not reach the window";

    const auto [cx, cy] = buttonCentre();
    movePointer(cx, cy);
    pressButton();
    releaseButton();
    EXPECT_TRUE(driver.waitFor("trigger 0x"));
    EXPECT_FALSE(presses.waitForPress(300ms)) << "a click on the button went through it";

    // Back to the corner once more after leaving it: the button shows again, then leaving
    // makes it go. The button went with the click, so nothing on screen says when the poll
    // has seen the pointer away; it rests on the body for a few polls.
    movePointer(int(area->x) + 100, int(area->y) + 200);
    EXPECT_FALSE(display.isViewable(button));
    std::this_thread::sleep_for(600ms);
    movePointer(int(area->x + area->width) - 12, int(area->y) + 12);
    ASSERT_TRUE(waitForButton());
    movePointer(int(area->x) + 100, int(area->y) + 200);
    EXPECT_TRUE(display.waitUntil([&] { return !display.isViewable(button); }, 2s))
        << "the button stayed after the pointer left";
}

} // namespace
} // namespace quillet::e2e
