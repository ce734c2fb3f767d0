// The enlarged preview of a pinned window on a real desktop: resting the pointer on the mini
// window shows it after the delay, centred and enlarged, with the window's own colours and
// below the mini window, without taking the focus; it stays while the pointer moves into it and
// goes once the pointer has left both. A click in it brings the window into its place, the
// wheel over it reaches the window at the same point, and `quillet dismiss-previews` hides it
// until the pointer leaves.
#include "tests/e2e/harness/QuilletProcess.h"
#include "tests/e2e/harness/TestClient.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quillet::e2e {
namespace {

using namespace std::chrono_literals;

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
        // Red on the left, blue on the right, so a picture shows which side is which.
        client = TestClient::start(display, {"--color", "ff0000", "--right-color", "0000ff",
                                             "--size", "640x360", "--pos", "60,80", "--title",
                                             "Pinned", "--report-buttons"});
        quillet = QuilletProcess::start({}, {{"LANGUAGE", "en"}});
        ASSERT_TRUE(quillet.waitForEmbeddedTrayIcon(display)) << "Quillet did not come up";
        mini = quillet.pinWindow(display, client.window());
        ASSERT_TRUE(mini) << "no mini window appeared";
        ASSERT_TRUE(display.waitUntil([&] {
            return XTestDisplay::isColour(display.pixelAt(bodyX(), bodyY()), 0xff0000);
        })) << "the mini window does not show the window's picture";
    }

    static void movePointer(int x, int y) {
        xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
    }

    Rect miniArea() { return rootGeometry(display, *mini).value_or(Rect{}); }
    // A point of the mini window's picture on its red half, below the toolbar strip.
    int bodyX() { return int(miniArea().x + miniArea().width / 4); }
    int bodyY() { return int(miniArea().y + miniArea().height / 2 + 20); }

    // A viewable window of ours other than the mini window: the preview.
    std::optional<xcb_window_t> visiblePreview() {
        WindowQuery ours;
        ours.pid = quillet.pid();
        for (xcb_window_t window : display.findWindows(ours))
            if (window != *mini && display.isViewable(window))
                return window;
        return std::nullopt;
    }
    std::optional<xcb_window_t> waitForPreview() {
        std::optional<xcb_window_t> preview;
        display.waitUntil([&] {
            preview = visiblePreview();
            return preview.has_value();
        });
        return preview;
    }
    // Rests the pointer on the mini window until its preview shows.
    std::optional<xcb_window_t> hoverUntilPreview() {
        movePointer(bodyX(), bodyY());
        return waitForPreview();
    }

    // The next "button N X,Y" line of the test client.
    struct Press {
        int button = 0;
        int x = 0;
        int y = 0;
    };
    std::optional<Press> nextPress() {
        while (auto line = client.processHandle().readLine(5s)) {
            Press press;
            if (std::sscanf(line->c_str(), "button %d %d,%d", &press.button, &press.x, &press.y) ==
                3)
                return press;
        }
        return std::nullopt;
    }

    XTestDisplay display;
    TestClient client;
    QuilletProcess quillet;
    std::optional<xcb_window_t> mini;
};

TEST_F(PreviewTest, RestingOnTheMiniWindowShowsTheEnlargedPictureWithoutTakingTheFocus) {
    const Rect small = miniArea();
    const auto activeBefore = display.activeWindow();
    movePointer(bodyX(), bodyY());
    // Not at once: the preview waits the delay (0.5 s) first. A loaded machine can only make
    // it later, never earlier.
    std::this_thread::sleep_for(150ms);
    EXPECT_FALSE(visiblePreview()) << "the preview did not wait for the delay";

    const auto preview = waitForPreview();
    ASSERT_TRUE(preview) << "resting on the mini window showed no preview";
    const auto frame = rootGeometry(display, *preview);
    ASSERT_TRUE(frame);
    // Three times the mini window, in its shape, centred on the screen's work area (the
    // screen less the tray's strip at the top: centred within a few dozen pixels of 540).
    EXPECT_NEAR(frame->width, 3 * small.width, 4);
    EXPECT_NEAR(frame->height, 3 * small.height, 4);
    EXPECT_NEAR(frame->x + frame->width / 2, 960, 2);
    EXPECT_NEAR(frame->y + frame->height / 2, 540, 40);

    // The window's picture: red on the left half, blue on the right.
    const int midY = int(frame->y + frame->height / 2);
    EXPECT_TRUE(display.waitUntil([&] {
        return XTestDisplay::isColour(display.pixelAt(int(frame->x + frame->width / 4), midY),
                                      0xff0000) &&
               XTestDisplay::isColour(display.pixelAt(int(frame->x + 3 * frame->width / 4), midY),
                                      0x0000ff);
    })) << "the preview does not show the window's colours";
    saveScreenshot("preview-shown");

    // Above ordinary windows, on every desktop, no taskbar entry, never focused, and below
    // the mini window.
    EXPECT_TRUE(display.hasWmState(*preview, "_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(display.hasWmState(*preview, "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_TRUE(display.hasWmState(*preview, "_NET_WM_STATE_SKIP_PAGER"));
    const auto protocols = display.atomList(*preview, "WM_PROTOCOLS");
    EXPECT_EQ(std::count(protocols.begin(), protocols.end(), display.atom("WM_TAKE_FOCUS")), 0);
    EXPECT_EQ(display.activeWindow(), activeBefore) << "showing the preview moved the focus";
    const auto stacking = display.stackingBottomToTop();
    const auto previewAt = std::find(stacking.begin(), stacking.end(), *preview);
    const auto miniAt = std::find(stacking.begin(), stacking.end(), *mini);
    ASSERT_NE(previewAt, stacking.end());
    ASSERT_NE(miniAt, stacking.end());
    EXPECT_GT(miniAt, previewAt) << "the preview covers the mini window";

    // From the mini window into the preview: it stays.
    movePointer(int(frame->x + frame->width / 2), midY);
    std::this_thread::sleep_for(400ms);
    EXPECT_TRUE(display.isViewable(*preview)) << "moving into the preview hid it";

    // Out of both: it goes.
    movePointer(5, 1070);
    EXPECT_TRUE(display.waitUntil([&] { return !display.isViewable(*preview); }))
        << "the preview stayed after the pointer left both windows";
}

TEST_F(PreviewTest, AClickInThePreviewBringsTheWindowIntoItsPlace) {
    const auto preview = hoverUntilPreview();
    ASSERT_TRUE(preview) << "resting on the mini window showed no preview";
    const auto place = rootGeometry(display, *preview);
    ASSERT_TRUE(place);
    clickAt(int(place->x + place->width / 2), int(place->y + place->height / 2));

    // The window's outer frame takes the preview's rectangle (the test client has no size
    // increments, so it fits exactly up to rounding).
    EXPECT_TRUE(display.waitUntil([&] {
        const auto frame = display.outerFrame(client.window());
        return frame && std::abs(frame->x - place->x) <= 2 && std::abs(frame->y - place->y) <= 2 &&
               std::abs(frame->width - place->width) <= 2 &&
               std::abs(frame->height - place->height) <= 2;
    })) << "the window was not moved into the preview's place";
    EXPECT_TRUE(display.waitUntil([&] { return display.activeWindow() == client.window(); }))
        << "the window did not come forward";
    EXPECT_TRUE(display.waitUntil([&] { return !display.isViewable(*preview); }))
        << "the preview stayed over the window it brought back";
}

TEST_F(PreviewTest, TheWheelOverThePreviewReachesTheWindowAtTheSamePoint) {
    const auto preview = hoverUntilPreview();
    ASSERT_TRUE(preview) << "resting on the mini window showed no preview";
    const auto place = rootGeometry(display, *preview);
    ASSERT_TRUE(place);
    // A quarter across and three quarters down the preview.
    movePointer(int(place->x + place->width / 4), int(place->y + 3 * place->height / 4));
    xdotool({"click", "5"});
    xdotool({"click", "4"});

    const auto down = nextPress();
    ASSERT_TRUE(down) << "the window received no wheel event";
    EXPECT_EQ(down->button, 5);
    // The same point of the 640 x 360 client area, within a few pixels of rounding.
    EXPECT_NEAR(down->x, 640 / 4, 4);
    EXPECT_NEAR(down->y, 3 * 360 / 4, 4);
    const auto up = nextPress();
    ASSERT_TRUE(up) << "the second wheel event did not arrive";
    EXPECT_EQ(up->button, 4);
    EXPECT_TRUE(display.isViewable(*preview)) << "scrolling hid the preview";
}

TEST_F(PreviewTest, DismissPreviewsHidesItUntilThePointerLeaves) {
    const auto preview = hoverUntilPreview();
    ASSERT_TRUE(preview) << "resting on the mini window showed no preview";

    const auto dismissed = QuilletProcess::run({"dismiss-previews"}, quillet.configHome());
    EXPECT_EQ(dismissed.exitCode, 0) << dismissed.output;
    EXPECT_TRUE(display.waitUntil([&] { return !display.isViewable(*preview); }))
        << "dismiss-previews left the preview on screen";
    // The pointer still rests on the mini window: the preview stays away (the geometry poll
    // runs four times a second and the delay is half a second).
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(display.isViewable(*preview)) << "the dismissed preview came back by itself";

    // Leaving and coming back shows it again.
    movePointer(5, 1070);
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(hoverUntilPreview()) << "the preview did not come back after the pointer left";
}

} // namespace
} // namespace quillet::e2e
