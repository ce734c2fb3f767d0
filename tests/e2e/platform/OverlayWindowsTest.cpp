// What the X server does with Quillet's overlay windows: where they take input, what of them
// shows, whether they can take the pointer and keyboard from other programs, and what the
// screen shows under them. The windows here are the test's own, on its connection, in place of
// the toolkit's.
#include "platform/x11/X11OverlayWindows.h"
#include "tests/e2e/harness/QuilletProcess.h"
#include "tests/e2e/harness/TestClient.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <xcb/shape.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace quillet::e2e {
namespace {

// xcb replies are malloc'd, so they are released with std::free.
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The window's input or bounding shape as the server keeps it, read with the shape extension
// (XFixes reads only the bounding and clip regions).
std::vector<Rect> shapeOf(xcb_connection_t* c, xcb_window_t window, std::uint8_t kind) {
    // A failed request yields an empty list, the same as an empty shape. Sorting by (y, x) makes
    // comparisons independent of the order the server returns rectangles in.
    Reply<xcb_shape_get_rectangles_reply_t> shape(
        xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, window, kind), nullptr),
        &std::free);
    std::vector<Rect> rects;
    if (!shape)
        return rects;
    const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(shape.get());
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(shape.get()); ++i)
        rects.push_back({double(r[i].x), double(r[i].y), double(r[i].width), double(r[i].height)});
    std::ranges::sort(rects, {}, [](const Rect& a) { return std::pair(a.y, a.x); });
    return rects;
}

// Returns the grab status, or 0xff when no reply arrives, which matches no XCB_GRAB_STATUS value
// the tests expect.
std::uint8_t grabKeyboard(xcb_connection_t* c, xcb_window_t window) {
    Reply<xcb_grab_keyboard_reply_t> reply(
        xcb_grab_keyboard_reply(c,
                                xcb_grab_keyboard(c, 0, window, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr),
        &std::free);
    return reply ? reply->status : 0xff;
}

// A pointer grab with no confinement window or cursor, selecting only button presses.
std::uint8_t grabPointer(xcb_connection_t* c, xcb_window_t window) {
    Reply<xcb_grab_pointer_reply_t> reply(
        xcb_grab_pointer_reply(c,
                               xcb_grab_pointer(c, 0, window, XCB_EVENT_MASK_BUTTON_PRESS,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                                                XCB_NONE, XCB_CURRENT_TIME),
                               nullptr),
        &std::free);
    return reply ? reply->status : 0xff;
}

class OverlayWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
        auto connection = XConnection::open();
        ASSERT_TRUE(connection) << connection.error().description;
        // The overlays are given the display's connection and a separately opened connection; the
        // test window is then made on that same display connection.
        overlays = std::make_unique<X11OverlayWindows>(display.connection(), *connection);
        c = display.connection();
        window = xcb_generate_id(c);
        const std::uint32_t values[] = {1};
        // Override-redirect keeps any window manager from reparenting or moving the 200x100 window
        // at 50,50, so its shapes are exactly what the overlays set.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, display.root(), 50, 50, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c, window);
        // The window must be created and mapped on the server before the overlays act on it.
        display.roundTrip();
    }

    XTestDisplay display;
    xcb_connection_t* c = nullptr;
    xcb_window_t window = XCB_NONE;
    std::unique_ptr<X11OverlayWindows> overlays;
};

TEST_F(OverlayWindowsTest, InputAndVisibleAreasBecomeTheWindowsShapes) {
    // The two input rectangles read back in (y, x) order, which here is also the order they were
    // given.
    ASSERT_TRUE(overlays->setInputArea(window, {{10, 10, 50, 20}, {10, 30, 60, 5}}));
    EXPECT_EQ(shapeOf(c, window, XCB_SHAPE_SK_INPUT),
              (std::vector<Rect>{{10, 10, 50, 20}, {10, 30, 60, 5}}));
    // An empty list gives an empty input shape, so the window takes no clicks anywhere.
    ASSERT_TRUE(overlays->setInputArea(window, {}));
    EXPECT_TRUE(shapeOf(c, window, XCB_SHAPE_SK_INPUT).empty()) << "clicks pass everywhere";

    ASSERT_TRUE(overlays->setVisibleArea(window, std::vector<Rect>{{0, 0, 20, 20}}));
    EXPECT_EQ(shapeOf(c, window, XCB_SHAPE_SK_BOUNDING), (std::vector<Rect>{{0, 0, 20, 20}}));
    // nullopt removes the bounding shape; the server then reports the whole window, 0,0,200,100.
    ASSERT_TRUE(overlays->setVisibleArea(window, std::nullopt));
    EXPECT_EQ(shapeOf(c, window, XCB_SHAPE_SK_BOUNDING), (std::vector<Rect>{{0, 0, 200, 100}}))
        << "all of the window again";

    xcb_destroy_window(c, window);
    display.roundTrip();
    // The window is already destroyed, so the call fails, with notFound rather than some other
    // error code.
    const auto gone = overlays->setInputArea(window, {});
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().code, ErrorCode::notFound) << "a vanished window is no fault";
}

TEST_F(OverlayWindowsTest, AGrabHeldByAnotherProgramIsRefusedAndLeavesNothingTaken) {
    XTestDisplay other;
    ASSERT_TRUE(other.isConnected());
    // `other` is a separate connection. Its keyboard grab on its own root blocks any other
    // client's keyboard grab.
    ASSERT_EQ(grabKeyboard(other.connection(), other.root()), XCB_GRAB_STATUS_SUCCESS);
    const auto refused = overlays->grabInput(window);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ErrorCode::unavailable);
    EXPECT_EQ(refused.error().description, "another program holds the keyboard");
    // A third connection checks that grabInput gave back the pointer it had taken before the
    // keyboard grab failed.
    XTestDisplay third;
    EXPECT_EQ(grabPointer(third.connection(), third.root()), XCB_GRAB_STATUS_SUCCESS)
        << "the pointer taken before the keyboard was refused was given back";
    xcb_ungrab_pointer(third.connection(), XCB_CURRENT_TIME);
    third.roundTrip();

    xcb_ungrab_keyboard(other.connection(), XCB_CURRENT_TIME);
    other.roundTrip();
    // With the keyboard free, grabInput takes both devices, so another client's grabs report
    // AlreadyGrabbed.
    ASSERT_TRUE(overlays->grabInput(window));
    EXPECT_EQ(grabKeyboard(other.connection(), other.root()), XCB_GRAB_STATUS_ALREADY_GRABBED);
    EXPECT_EQ(grabPointer(other.connection(), other.root()), XCB_GRAB_STATUS_ALREADY_GRABBED);
    overlays->releaseInput();
    // The round trip makes the release reach the server before `other` tries again.
    display.roundTrip();
    EXPECT_EQ(grabKeyboard(other.connection(), other.root()), XCB_GRAB_STATUS_SUCCESS);
    EXPECT_EQ(grabPointer(other.connection(), other.root()), XCB_GRAB_STATUS_SUCCESS);

    // `other` still holds both grabs from the lines above. The refusal names the pointer, so the
    // pointer is tried before the keyboard.
    const auto pointerHeld = overlays->grabInput(window);
    ASSERT_FALSE(pointerHeld);
    EXPECT_EQ(pointerHeld.error().description, "another program holds the pointer");
}

TEST_F(OverlayWindowsTest, TheSnapshotIsWhatTheScreenShows) {
    TestClient client =
        TestClient::start(display, {"--color", "00ff00", "--size", "300x200", "--pos", "400,300"});
    // The client's position in root coordinates. The wait below ensures it has painted before the
    // snapshot.
    const auto area = rootGeometry(display, client.window());
    ASSERT_TRUE(area);
    ASSERT_TRUE(display.waitUntil([&] {
        return XTestDisplay::isColour(display.pixelAt(int(area->x) + 5, int(area->y) + 5),
                                      0x00ff00);
    }));
    // The shot starts 10 px above and left of the client, so pixel (20, 20) lands at (10, 10)
    // inside it and (2, 2) lies outside it.
    const Rect shot{area->x - 10, area->y - 10, 100, 50};
    auto picture = overlays->screenSnapshot(shot);
    ASSERT_TRUE(picture) << picture.error().description;
    EXPECT_EQ(picture->width, 100);
    EXPECT_EQ(picture->height, 50);
    // Only the low 24 bits are compared, ignoring whatever the top byte holds.
    EXPECT_EQ(picture->pixel(20, 20) & 0xffffff, 0x00ff00u) << "inside the client";
    EXPECT_EQ(picture->pixel(2, 2) & 0xffffff, *display.pixelAt(int(shot.x) + 2, int(shot.y) + 2))
        << "outside it, what the screen shows there";

    // The test expects notFound for a 100x100 area at 1900,1000.
    const auto offScreen = overlays->screenSnapshot({1900, 1000, 100, 100});
    ASSERT_FALSE(offScreen);
    EXPECT_EQ(offScreen.error().code, ErrorCode::notFound);
}

} // namespace
} // namespace quillet::e2e
