// A window pinned through the running program: its mini window floats above it on every
// desktop without a taskbar entry or the focus, shows its live colours, and goes away when
// the window's program exits.
#include "tests/e2e/harness/QuilletProcess.h"
#include "tests/e2e/harness/TestClient.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

TEST(MiniWindowTest, APinnedWindowFloatsAboveItFollowsItsPictureAndClosesWithIt) {
    XTestDisplay display;
    ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";

    auto client = TestClient::start(
        display, {"--color", "ff0000", "--size", "640x360", "--pos", "60,80", "--title", "Pinned"});
    auto quillet = QuilletProcess::start({}, {{"LANGUAGE", "en"}});
    ASSERT_TRUE(quillet.waitForEmbeddedTrayIcon(display)) << "Quillet did not come up";

    const auto pinned =
        QuilletProcess::run({"pin-window", std::to_string(client.window())}, quillet.configHome());
    ASSERT_EQ(pinned.exitCode, 0) << pinned.output;

    std::optional<xcb_window_t> mini;
    ASSERT_TRUE(display.waitUntil([&] {
        WindowQuery ours;
        ours.pid = quillet.pid();
        mini = display.findWindow(ours);
        return mini && display.isViewable(*mini);
    })) << "no mini window appeared";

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
    const auto area = rootGeometry(display, *mini);
    ASSERT_TRUE(area);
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

} // namespace
} // namespace quillet::e2e
