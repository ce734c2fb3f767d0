// A window pinned through the running program: its mini window floats above it on every
// desktop without a taskbar entry or the focus, shows its live colours in the client's own
// shape, brings the window back into the preview's place on a click, closes on a double
// click when the preference says so, moves when dragged, resizes from an edge, shows its
// toolbar while the pointer is over it, and goes away when the window's program exits.
#include "tests/e2e/harness/QuilletProcess.h"
#include "tests/e2e/harness/TestClient.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quillet::e2e {
namespace {

using namespace std::chrono_literals;

class MiniWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
        client = TestClient::start(display, {"--color", "ff0000", "--size", "640x360", "--pos",
                                             "60,80", "--title", "Pinned"});
        quillet = QuilletProcess::start({}, {{"LANGUAGE", "en"}});
        ASSERT_TRUE(quillet.waitForEmbeddedTrayIcon(display)) << "Quillet did not come up";

        mini = quillet.pinWindow(display, client.window());
        ASSERT_TRUE(mini) << "no mini window appeared";
        area = rootGeometry(display, *mini);
        ASSERT_TRUE(area);
    }

    // Waits until the pointer is there; xdotool's --sync would wait forever for a pointer
    // that is there already.
    static void movePointer(int x, int y) {
        const auto at = runCommand({"xdotool", "getmouselocation"});
        if (at.output.starts_with("x:" + std::to_string(x) + " y:" + std::to_string(y) + " "))
            return;
        xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
    }

    // Through the command line, which hands it to the running Quillet.
    void setDoubleClickCloses(bool closes) {
        const auto written = QuilletProcess::run(
            {"defaults", "write", "doubleClickClosesMiniWindow", closes ? "true" : "false"},
            quillet.configHome());
        ASSERT_EQ(written.exitCode, 0) << written.output;
    }

    // A point of the picture well inside the mini window, below the toolbar strip.
    int bodyX() const { return int(area->x + area->width / 2); }
    int bodyY() const { return int(area->y + area->height / 2 + 20); }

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
    EXPECT_TRUE(display.waitUntil([&] {
        return XTestDisplay::isColour(display.pixelAt(cx, cy), 0xff0000);
    })) << "the mini window does not show the window's red";
    saveScreenshot("mini-window-red");
    client.setColor(display, "00ff00");
    EXPECT_TRUE(display.waitUntil([&] {
        return XTestDisplay::isColour(display.pixelAt(cx, cy), 0x00ff00);
    })) << "the mini window did not follow the window to green";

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
    EXPECT_TRUE(display.waitUntil([&] { return display.activeWindow() == client.window(); }))
        << "the window did not come forward";
    EXPECT_NE(display.activeWindow(), mini) << "the mini window took the focus";
    saveScreenshot("mini-window-restored");
    EXPECT_TRUE(display.isViewable(*mini)) << "a single click keeps the mini window";
}

} // namespace
} // namespace quillet::e2e

namespace quillet::e2e {
namespace {

TEST_F(MiniWindowTest, HasTheClientsShapeSoThePictureFillsIt) {
    // The test client's client area is 640 x 360; the window manager's title bar is not part
    // of the picture and must not be part of the shape either.
    EXPECT_NEAR(area->width / area->height, 640.0 / 360.0, 0.02)
        << area->width << " x " << area->height;
    // No letter-box bars: the red reaches down to the bottom edge (inside its 1-pixel border).
    const int x = bodyX();
    const int bottom = int(area->y + area->height) - 1;
    EXPECT_TRUE(display.waitUntil([&] {
        return XTestDisplay::isColour(display.pixelAt(x, bottom - 3), 0xff0000);
    })) << "black bars below the picture";
    EXPECT_TRUE(XTestDisplay::isColour(display.pixelAt(int(area->x) + 3, bodyY()), 0xff0000))
        << "black bars beside the picture";
}

TEST_F(MiniWindowTest, HoverShowsTheToolbarAndLeavingHidesIt) {
    // A point of the toolbar strip right of the title: only the strip is ever drawn there.
    const int stripX = int(area->x + area->width) - 5;
    const int stripY = int(area->y) + 22;
    movePointer(int(area->x) - 200, int(area->y + area->height) + 200);
    ASSERT_TRUE(display.waitUntil([&] {
        return XTestDisplay::isColour(display.pixelAt(stripX, stripY), 0xff0000);
    })) << "the picture is not shown where the toolbar will be";

    movePointer(bodyX(), bodyY());
    EXPECT_TRUE(display.waitUntil([&] {
        const auto pixel = display.pixelAt(stripX, stripY);
        return pixel && ((*pixel >> 16) & 0xff) < 100;
    })) << "no dark toolbar strip over the picture while hovering";
    const auto shot = saveScreenshot("mini-window-toolbar");
    std::printf("screenshot of the toolbar: %s\n", shot.c_str());

    movePointer(int(area->x) - 200, int(area->y + area->height) + 200);
    EXPECT_TRUE(display.waitUntil([&] {
        return XTestDisplay::isColour(display.pixelAt(stripX, stripY), 0xff0000);
    })) << "the toolbar stayed after the pointer left";
}

// While nothing covers the picture its frames are drawn into the mini window without Qt; the
// toolbar must stay over a picture that keeps changing for as long as the pointer is there.
TEST_F(MiniWindowTest, TheToolbarStaysOverAPictureThatKeepsChanging) {
    const int stripX = int(area->x + area->width) - 5;
    const int stripY = int(area->y) + 22;
    const auto red = [&] { return (display.pixelAt(stripX, stripY).value_or(0) >> 16) & 0xff; };
    movePointer(bodyX(), bodyY());
    ASSERT_TRUE(display.waitUntil([&] { return red() < 100; })) << "no toolbar while hovering";
    // A new frame every look, each of them a red the strip would show if it were drawn over.
    int uncovered = 0;
    for (int look = 0; look < 40; ++look) {
        client.setColor(display, look % 2 == 0 ? "f00000" : "ff0000");
        std::this_thread::sleep_for(25ms);
        uncovered += red() >= 100;
    }
    EXPECT_EQ(uncovered, 0) << "frames were drawn over the toolbar";

    // Once the pointer leaves, the frames are shown there again.
    movePointer(int(area->x) - 200, int(area->y + area->height) + 200);
    client.setColor(display, "00ff00");
    EXPECT_TRUE(display.waitUntil([&] {
        return XTestDisplay::isColour(display.pixelAt(stripX, stripY), 0x00ff00);
    })) << "the picture did not come back under where the toolbar was";
}

TEST_F(MiniWindowTest, DraggingTheBodyMovesItByTheDragDistance) {
    const auto before = display.outerFrame(client.window());
    ASSERT_TRUE(before);
    movePointer(bodyX(), bodyY());
    xdotool({"mousedown", "1"});
    // A person's drag arrives as several motions.
    for (int step = 1; step <= 4; ++step)
        movePointer(bodyX() - 50 * step, bodyY() + 30 * step);
    xdotool({"mouseup", "1"});

    std::optional<Rect> moved;
    EXPECT_TRUE(display.waitUntil([&] {
        moved = rootGeometry(display, *mini);
        return moved && std::abs(moved->x - (area->x - 200)) <= 1 &&
               std::abs(moved->y - (area->y + 120)) <= 1;
    })) << "the mini window is at "
        << (moved ? moved->x : -1) << "," << (moved ? moved->y : -1)
        << ", not moved by (-200, 120) from " << area->x << "," << area->y;
    EXPECT_EQ(moved->width, area->width);
    EXPECT_EQ(moved->height, area->height);

    // A drag is no click: the window stays where it was.
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    EXPECT_EQ(display.outerFrame(client.window()), before);
}

TEST_F(MiniWindowTest, DraggingAnEdgeResizesItKeepingItsShape) {
    // The left edge, halfway down: the mini window sits at the right of the screen, so it grows
    // to the left.
    const int edgeX = int(area->x) + 1;
    const int edgeY = int(area->y + area->height / 2);
    movePointer(edgeX, edgeY);
    xdotool({"mousedown", "1"});
    for (int step = 1; step <= 4; ++step)
        movePointer(edgeX - 30 * step, edgeY + 10 * step);
    xdotool({"mouseup", "1"});

    std::optional<Rect> resized;
    EXPECT_TRUE(display.waitUntil([&] {
        resized = rootGeometry(display, *mini);
        return resized && std::abs(resized->width - (area->width + 120)) <= 1;
    })) << "the mini window is "
        << (resized ? resized->width : -1) << " wide, not " << area->width + 120;
    EXPECT_NEAR(resized->x + resized->width, area->x + area->width, 1) << "the right edge moved";
    EXPECT_EQ(resized->y, area->y) << "the top edge moved";
    EXPECT_NEAR(resized->width / resized->height, 640.0 / 360.0, 0.02)
        << resized->width << " x " << resized->height;
}

TEST_F(MiniWindowTest, TheScaleMenuResizesItKeepingItsTopLeftCorner) {
    // The scale pill is the first pill, after the close and open buttons.
    movePointer(bodyX(), bodyY());
    clickAt(int(area->x) + 80, int(area->y) + 15);
    const auto menu = quillet.waitForPopup(display);
    ASSERT_TRUE(menu) << "the scale menu did not open";
    // The first choice is 0.5x: 160 points wide.
    xdotool({"key", "Down", "Return"});
    std::optional<Rect> resized;
    EXPECT_TRUE(display.waitUntil([&] {
        resized = rootGeometry(display, *mini);
        return resized && resized->width == 160;
    })) << "the mini window is "
        << (resized ? resized->width : -1) << " wide, not 160";
    EXPECT_EQ(resized->x, area->x);
    EXPECT_EQ(resized->y, area->y);
    EXPECT_NEAR(resized->height, 90, 1);

    movePointer(int(resized->x + resized->width / 2), int(resized->y + resized->height / 2));
    const auto shot = saveScreenshot("mini-window-narrow-toolbar");
    std::printf("screenshot of the narrow toolbar: %s\n", shot.c_str());
}

// Frames are made at the size the picture is shown at; at a small and at a large scale the
// picture still shows the client's colours edge to edge and follows a change.
TEST_F(MiniWindowTest, ThePictureKeepsTheClientsColoursAtEveryScale) {
    const struct {
        // From the scale menu: 0.5x is the first choice, 1.2x the fourth.
        std::vector<std::string> keys;
        int width;
        const char* colour;
        std::uint32_t rgb;
    } cases[] = {
        {{"Down", "Return"}, 160, "00ff00", 0x00ff00},
        {{"Down", "Down", "Down", "Down", "Return"}, 384, "0000ff", 0x0000ff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        movePointer(bodyX(), bodyY());
        clickAt(int(area->x) + 80, int(area->y) + 15);
        ASSERT_TRUE(quillet.waitForPopup(display)) << "the scale menu did not open";
        std::vector<std::string> keys{"key"};
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        xdotool(keys);
        ASSERT_TRUE(display.waitUntil([&] {
            area = rootGeometry(display, *mini);
            return area && area->width == c.width;
        })) << "the mini window did not take the new scale";
        // Away from the mini window, so the toolbar goes.
        movePointer(1900, 1060);
        client.setColor(display, c.colour);
        const int left = int(area->x) + 4;
        const int right = int(area->x + area->width) - 5;
        const int middle = int(area->x + area->width / 2);
        const int bottom = int(area->y + area->height) - 5;
        const int lower = int(area->y + area->height * 3 / 4);
        for (const auto& [x, y] : {std::pair{middle, lower}, std::pair{left, lower},
                                   std::pair{right, lower}, std::pair{middle, bottom}})
            EXPECT_TRUE(display.waitUntil([&] {
                return XTestDisplay::isColour(display.pixelAt(x, y), c.rgb);
            })) << "not the client's colour at "
                << x << "," << y;
    }
    saveScreenshot("mini-window-at-1.2x");
}

TEST_F(MiniWindowTest, ADoubleClickDoesWhatThePreferenceSays) {
    // Off: the window comes back and the mini window stays.
    ASSERT_NO_FATAL_FAILURE(setDoubleClickCloses(false));
    movePointer(bodyX(), bodyY());
    xdotool({"click", "--repeat", "2", "--delay", "60", "1"});
    EXPECT_TRUE(display.waitUntil([&] {
        auto frame = display.outerFrame(client.window());
        return frame && std::abs(frame->width - 3 * area->width) <= 4;
    })) << "the double click did not bring the window into the preview's place";
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    EXPECT_TRUE(display.isViewable(*mini)) << "closed although the preference says not to";

    // On: the mini window closes.
    ASSERT_NO_FATAL_FAILURE(setDoubleClickCloses(true));
    movePointer(bodyX(), bodyY());
    xdotool({"click", "--repeat", "2", "--delay", "60", "1"});
    EXPECT_TRUE(display.waitUntil([&] {
        return !display.exists(*mini) || !display.isViewable(*mini);
    })) << "the double click left the mini window open";
    EXPECT_TRUE(quillet.processHandle().isRunning());
}

} // namespace
} // namespace quillet::e2e
