// The region selection overlay on the real X server: it covers the screen, holds the pointer
// and the keyboard, shows the desktop under it (a snapshot without a compositing manager, the
// live desktop with one), frames a dragged part of a window and reports it in the window's
// terms; Escape cancels, and a keyboard held by another program ends it with a message.
#include "tests/e2e/harness/OverlayDriver.h"
#include "tests/e2e/harness/QuilletProcess.h"
#include "tests/e2e/harness/TestClient.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace quillet::e2e {
namespace {

using namespace std::chrono_literals;

// A reply owned by a unique_ptr that releases it with std::free, since xcb hands replies out as
// malloc'd memory that the caller must free.
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Tries to take the keyboard on the root window through the test's own connection and returns
// xcb's grab status. When no reply arrives it returns 0xff instead, so a failed request never
// compares equal to the success or already-grabbed status the tests expect.
std::uint8_t grabKeyboard(XTestDisplay& display) {
    xcb_connection_t* c = display.connection();
    Reply<xcb_grab_keyboard_reply_t> reply(
        xcb_grab_keyboard_reply(c,
                                xcb_grab_keyboard(c, 0, display.root(), XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr),
        &std::free);
    return reply ? reply->status : 0xff;
}

// The round trip makes the server handle the release before the test goes on, so a later grab or
// overlay does not find the keyboard still held.
void ungrabKeyboard(XTestDisplay& display) {
    xcb_ungrab_keyboard(display.connection(), XCB_CURRENT_TIME);
    display.roundTrip();
}

// Builds the "x,y,w,h" text the region report is searched for, using the stream's default number
// formatting; for example 50, 60, 250, 140 gives "50,60,250,140".
std::string rectText(double x, double y, double w, double h) {
    std::ostringstream out;
    out << x << ',' << y << ',' << w << ',' << h;
    return out.str();
}

class RegionSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
        // Sets English for the processes started later; the refusal test compares the message word
        // for word.
        setenv("LANGUAGE", "en", 1);
        client = TestClient::start(display, {"--color", "ff0000", "--size", "640x360", "--pos",
                                             "200,150", "--title", "Source"});
        // The frame includes the decorations and is the origin for the drag offsets below. The
        // area is the client area in root coordinates and is used for the colour checks.
        frame = display.outerFrame(client.window());
        area = rootGeometry(display, client.window());
        ASSERT_TRUE(frame && area);
        // Waiting until the client has painted means a later red check at the centre tests the
        // overlay, not a window that is still blank.
        ASSERT_TRUE(display.waitUntil([&] { return isRed(centre()); }));
    }

    std::pair<int, int> centre() const {
        return {int(area->x + area->width / 2), int(area->y + area->height / 2)};
    }
    bool isRed(std::pair<int, int> at) {
        return XTestDisplay::isColour(display.pixelAt(at.first, at.second), 0xff0000);
    }
    // Starts the driver and waits for its overlay.
    bool startSelection() {
        // Returns false if the driver names no overlay window or that window never becomes
        // viewable. Dragging or reading pixels only makes sense once it is mapped.
        driver = OverlayDriver::start({"select-region"});
        const auto id = driver.waitForWindow("overlay");
        if (!id)
            return false;
        overlay = *id;
        return display.waitUntil([&] { return display.isViewable(overlay); });
    }

    XTestDisplay display;
    TestClient client;
    std::optional<Rect> frame;
    std::optional<Rect> area;
    OverlayDriver driver;
    xcb_window_t overlay = XCB_NONE;
};

TEST_F(RegionSelectionTest, ADragOverAWindowFramesARegionOfIt) {
    movePointer(50, 1000);
    ASSERT_TRUE(startSelection());
    EXPECT_TRUE(isOverrideRedirect(display, overlay));
    // The overlay must cover the whole screen, which these tests take to be 1920 by 1080.
    EXPECT_EQ(rootGeometry(display, overlay), (Rect{0, 0, 1920, 1080})) << "over the screen";
    // A second client gets already-grabbed only while someone else holds the keyboard, which shows
    // that the overlay took it.
    EXPECT_EQ(grabKeyboard(display), XCB_GRAB_STATUS_ALREADY_GRABBED)
        << "the overlay does not hold the keyboard";
    EXPECT_TRUE(isRed(centre())) << "the window does not show under the overlay";

    // The drag starts 50,60 into the outer frame and ends 250,140 further on. The middle move
    // gives the overlay a motion event between press and end.
    const int x0 = int(frame->x) + 50;
    const int y0 = int(frame->y) + 60;
    movePointer(x0, y0);
    pressButton();
    movePointer(x0 + 150, y0 + 80);
    movePointer(x0 + 250, y0 + 140);
    // The overlay draws the drag's last position a moment after it: wait for the framed part
    // and the dimmed rest together.
    std::optional<std::uint32_t> dimmed;
    // The point x0+300, y0+200 lies beyond the drag's end but still inside the 640 by 360 window,
    // so it must be dimmed red. The point x0+200, y0+100 is inside the framed part and must stay
    // pure red.
    EXPECT_TRUE(display.waitUntil([&] {
        dimmed = display.pixelAt(x0 + 300, y0 + 200);
        return isRed({x0 + 200, y0 + 100}) && dimmed && ((*dimmed >> 16) & 0xff) < 230u;
    })) << "the framed part is not shown as it is, or the rest is not dimmed";
    ASSERT_TRUE(dimmed);
    // Dimming brings red under 230, while green stays under 16 and blue near zero, so the point is
    // darkened red and not some other colour.
    EXPECT_LT((*dimmed >> 16) & 0xff, 230u) << "the rest of the window is not dimmed";
    EXPECT_LT(*dimmed & 0xffff, 0x1010u);
    std::printf("screenshot of the selection: %s\n", saveScreenshot("region-selection").c_str());
    releaseButton();

    const auto region = driver.waitFor("region ");
    ASSERT_TRUE(region);
    // The relative field divides the frame offsets by the frame's size; with a frame 640 wide, for
    // example, the left edge would be 50/640 = 0.078125.
    EXPECT_NE(region->find(" rect=" + rectText(x0, y0, 250, 140) + " "), std::string::npos)
        << *region;
    EXPECT_NE(region->find(" relative=" +
                           rectText(50 / frame->width, 60 / frame->height, 250 / frame->width,
                                    140 / frame->height) +
                           " "),
              std::string::npos)
        << *region;
    std::ostringstream source;
    // The source window is matched as lowercase hex with a 0x prefix, the form std::hex writes.
    source << " source=0x" << std::hex << client.window();
    EXPECT_NE(region->find(source.str()), std::string::npos) << *region;
    EXPECT_TRUE(display.waitUntil(
        [&] { return !display.exists(overlay) || !display.isViewable(overlay); }));
    // The test's own grab succeeds again only once the overlay has let go, and it is released at
    // once so the next step is not blocked.
    EXPECT_EQ(grabKeyboard(display), XCB_GRAB_STATUS_SUCCESS) << "the keyboard was not given back";
    ungrabKeyboard(display);
}

TEST_F(RegionSelectionTest, EscapeCancelsIt) {
    ASSERT_TRUE(startSelection());
    typeKey("Escape");
    EXPECT_TRUE(driver.waitFor("cancelled"));
    EXPECT_TRUE(display.waitUntil(
        [&] { return !display.exists(overlay) || !display.isViewable(overlay); }));
    EXPECT_EQ(grabKeyboard(display), XCB_GRAB_STATUS_SUCCESS);
    ungrabKeyboard(display);
}

TEST_F(RegionSelectionTest, AKeyboardHeldByAnotherProgramEndsItWithAMessage) {
    // Holding the keyboard first makes the overlay's own grab fail.
    ASSERT_EQ(grabKeyboard(display), XCB_GRAB_STATUS_SUCCESS);
    driver = OverlayDriver::start({"select-region"});
    const auto refused = driver.waitFor("refused ");
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused,
              "Couldn\u2019t start selecting a region: another program holds the keyboard");
    // The driver keeps running, as Quillet would: nothing of the selection stays on screen.
    display.roundTrip();
    EXPECT_TRUE(driver.process().isRunning());
    // Nothing the driver made stays shown, and the red client beneath is still visible.
    EXPECT_TRUE(shownOverrideRedirectWindows(display, driver.process().pid()).empty());
    EXPECT_TRUE(isRed(centre()));
    ungrabKeyboard(display);
}

TEST_F(RegionSelectionTest, WithACompositorTheLiveDesktopShowsThrough) {
    Compositor compositor(display);
    ASSERT_TRUE(display.waitUntil([&] { return isRed(centre()); }));
    ASSERT_TRUE(startSelection());
    movePointer(50, 1000);
    EXPECT_TRUE(display.waitUntil([&] { return isRed(centre()); }));
    // Changing the colour after the overlay is up: a still snapshot would go on showing red, so
    // green at the centre shows that the live desktop comes through.
    client.setColor(display, "00ff00");
    EXPECT_TRUE(display.waitUntil([&] {
        return XTestDisplay::isColour(display.pixelAt(centre().first, centre().second), 0x00ff00);
    })) << "the overlay shows a still picture, not the live desktop";
    std::printf("screenshot with a compositor: %s\n",
                saveScreenshot("region-selection-composited").c_str());
    typeKey("Escape");
    EXPECT_TRUE(driver.waitFor("cancelled"));
}

} // namespace
} // namespace quillet::e2e
