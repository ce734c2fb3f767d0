// A window pinned through the running program: its mini window floats above it on every
// desktop without a taskbar entry or the focus, shows its live colours, brings the window
// back into the preview's place on a click, and goes away when the window's program exits.
#include "tests/e2e/harness/QuilletProcess.h"
#include "tests/e2e/harness/TestClient.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace quillet::e2e {
namespace {

using namespace std::chrono_literals;

// Scaling blends colours at the edges; the middle of a solid window is the colour itself,
// give or take rounding.
bool isColour(std::optional<std::uint32_t> pixel, std::uint32_t rgb) {
    if (!pixel)
        return false;
    for (int shift : {0, 8, 16}) {
        const int a = int((*pixel >> shift) & 0xff);
        const int b = int((rgb >> shift) & 0xff);
        if (std::abs(a - b) > 8)
            return false;
    }
    return true;
}

class MiniWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
        client = TestClient::start(display, {"--color", "ff0000", "--size", "640x360", "--pos",
                                             "60,80", "--title", "Pinned"});
        quillet = QuilletProcess::start({}, {{"LANGUAGE", "en"}});
        ASSERT_TRUE(quillet.waitForEmbeddedTrayIcon(display)) << "Quillet did not come up";

        const auto pinned = QuilletProcess::run({"pin-window", std::to_string(client.window())},
                                                quillet.configHome());
        ASSERT_EQ(pinned.exitCode, 0) << pinned.output;
        ASSERT_TRUE(display.waitUntil([&] {
            WindowQuery ours;
            ours.pid = quillet.pid();
            mini = display.findWindow(ours);
            return mini && display.isViewable(*mini);
        })) << "no mini window appeared";
        area = rootGeometry(display, *mini);
        ASSERT_TRUE(area);
    }

    std::optional<xcb_window_t> activeWindow() {
        xcb_connection_t* c = display.connection();
        auto cookie = xcb_get_property(c, 0, display.root(), display.atom("_NET_ACTIVE_WINDOW"),
                                       XCB_ATOM_WINDOW, 0, 1);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(c, cookie, nullptr), &std::free);
        if (!reply || xcb_get_property_value_length(reply.get()) != 4)
            return std::nullopt;
        return *static_cast<xcb_window_t*>(xcb_get_property_value(reply.get()));
    }

    XTestDisplay display;
    TestClient client;
    QuilletProcess quillet;
    std::optional<xcb_window_t> mini;
    std::optional<Rect> area;
};

TEST_F(MiniWindowTest, FloatsAboveItsWindowFollowsItsPictureAndClosesWithIt) {
    // Above, on every desktop, out of the taskbar and pager.
    EXPECT_TRUE(display.hasWmState(*mini, "_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(display.hasWmState(*mini, "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_TRUE(display.hasWmState(*mini, "_NET_WM_STATE_SKIP_PAGER"));
    const auto desktop = display.cardinals(*mini, "_NET_WM_DESKTOP");
    EXPECT_TRUE(display.hasWmState(*mini, "_NET_WM_STATE_STICKY") ||
                (!desktop.empty() && desktop.front() == 0xFFFFFFFFu))
        << "not on every desktop";
    const auto protocols = display.atomList(*mini, "WM_PROTOCOLS");
    EXPECT_EQ(std::count(protocols.begin(), protocols.end(), display.atom("WM_TAKE_FOCUS")), 0)
        << "a window manager could hand the mini window the focus";
    const auto stacking = display.stackingBottomToTop();
    const auto miniAt = std::find(stacking.begin(), stacking.end(), *mini);
    const auto clientAt = std::find(stacking.begin(), stacking.end(), client.window());
    ASSERT_NE(miniAt, stacking.end());
    ASSERT_NE(clientAt, stacking.end());
    EXPECT_GT(miniAt, clientAt) << "the mini window is below its source";

    // Its picture is the client's, and follows it.
    EXPECT_GT(area->width, 100);
    const int cx = int(area->x + area->width / 2);
    const int cy = int(area->y + area->height / 2 + 20); // below the toolbar strip
    EXPECT_TRUE(display.waitUntil([&] { return isColour(display.pixelAt(cx, cy), 0xff0000); }))
        << "the mini window does not show the window's red";
    saveScreenshot("mini-window-red");
    client.setColor(display, "00ff00");
    EXPECT_TRUE(display.waitUntil([&] { return isColour(display.pixelAt(cx, cy), 0x00ff00); }))
        << "the mini window did not follow the window to green";

    // The window's program exits: the mini window goes.
    client.processHandle().stop();
    EXPECT_TRUE(display.waitUntil([&] {
        return !display.exists(*mini) || !display.isViewable(*mini);
    })) << "the mini window outlived its source";
    EXPECT_TRUE(quillet.processHandle().isRunning());
}

TEST_F(MiniWindowTest, AClickBringsTheWindowIntoThePreviewsPlaceAndLeavesItTheFocus) {
    // Three times the mini window, centred on the screen (the work area is the screen less
    // the tray's strip at the top).
    clickAt(int(area->x + area->width / 2), int(area->y + area->height / 2 + 20));
    ASSERT_TRUE(display.waitUntil([&] {
        auto frame = display.outerFrame(client.window());
        return frame && std::abs(frame->width - 3 * area->width) <= 4;
    })) << "the window was not moved into the preview's place";
    const auto frame = display.outerFrame(client.window());
    EXPECT_NEAR(frame->height, 3 * area->height, 4);
    EXPECT_NEAR(frame->x + frame->width / 2, 960, 4);
    EXPECT_NEAR(frame->y + frame->height / 2, 540, 40);
    EXPECT_TRUE(display.waitUntil([&] { return activeWindow() == client.window(); }))
        << "the window did not come forward";
    EXPECT_NE(activeWindow(), mini) << "the mini window took the focus";
    saveScreenshot("mini-window-restored");
    EXPECT_TRUE(display.isViewable(*mini)) << "a single click keeps the mini window";
}

} // namespace
} // namespace quillet::e2e
