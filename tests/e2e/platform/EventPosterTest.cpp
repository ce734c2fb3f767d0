// Forwarded scrolling on a real X server: whole notches become wheel buttons 4-7 at the point
// asked for, fractions wait for the next scroll, the deepest child under the point receives
// them, and a window that is gone is reported as not found.
#include "platform/x11/X11EventPoster.h"
#include "tests/e2e/harness/QuilletProcess.h"
#include "tests/e2e/harness/TestClient.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quillet::e2e {
namespace {

using namespace std::chrono_literals;

// The poster gets its own connection, separate from the display the test inspects.
class EventPosterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
        auto connection = XConnection::open();
        ASSERT_TRUE(connection) << connection.error().description;
        poster = std::make_unique<X11EventPoster>(*connection);
    }

    // The buttons the test client reported, each as "N X,Y", until none comes for a while.
    static std::vector<std::string> reported(TestClient& client) {
        std::vector<std::string> lines;
        while (auto line = client.processHandle().readLine(lines.empty() ? 5000ms : 500ms)) {
            if (line->starts_with("button "))
                lines.push_back(line->substr(7));
        }
        return lines;
    }

    XTestDisplay display;
    std::unique_ptr<X11EventPoster> poster;
};

TEST_F(EventPosterTest, NotchesBecomeWheelButtonsAtThePoint) {
    auto client =
        TestClient::start(display, {"--size", "400x300", "--pos", "100,100", "--report-buttons"});
    const auto area = rootGeometry(display, client.window());
    ASSERT_TRUE(area);
    // The point is 40,30 inside the client window, given in root coordinates, so the client
    // reports 40,30.
    const Point at{area->x + 40, area->y + 30};

    // Vertical deltas map as +1 to button 4 and -1 to button 5. Horizontal ones map as +1 to 6 and
    // -1 to 7. Two -0.5 deltas add up to one notch, so only one button 5 appears.
    const struct {
        const char* name;
        std::vector<ScrollDelta> scrolls;
        std::vector<std::string> buttons;
    } cases[] = {
        {"one notch down", {{0, -1}}, {"5 40,30"}},
        {"two notches up", {{0, 2}}, {"4 40,30", "4 40,30"}},
        {"one notch left, one right", {{1, 0}, {-1, 0}}, {"6 40,30", "7 40,30"}},
        {"two half notches down make one", {{0, -0.5}, {0, -0.5}}, {"5 40,30"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const ScrollDelta& delta : c.scrolls) {
            const Status posted = poster->postScroll(WindowId(client.window()), at, delta);
            EXPECT_TRUE(posted) << posted.error().description;
        }
        // The buttons are read only after all of a case's scrolls have been posted.
        EXPECT_EQ(reported(client), c.buttons);
    }
}

TEST_F(EventPosterTest, TheDeepestChildUnderThePointReceivesThem) {
    xcb_connection_t* c = display.connection();
    const xcb_window_t parent = xcb_generate_id(c);
    // Override-redirect keeps the window manager from moving or reparenting the parent, so it
    // stays at 300,300 on the root.
    const std::uint32_t redirect[] = {1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, parent, display.root(), 300, 300, 200, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                      redirect);
    const xcb_window_t child = xcb_generate_id(c);
    // Only the child selects button presses, so a press read here must have been delivered to it.
    const std::uint32_t buttons[] = {XCB_EVENT_MASK_BUTTON_PRESS};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, child, parent, 100, 100, 50, 50, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      buttons);
    xcb_map_window(c, child);
    xcb_map_window(c, parent);
    display.roundTrip();

    // 10, 20 into the child.
    const Status posted = poster->postScroll(WindowId(parent), {410, 420}, {0, -1});
    ASSERT_TRUE(posted) << posted.error().description;
    // Read here: the display's own waiting drops the events it sees.
    std::optional<xcb_button_press_event_t> press;
    // Polls up to 50 times, 100 ms apart, which is about 5 s.
    for (int attempt = 0; attempt < 50 && !press; ++attempt) {
        display.roundTrip();
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            // Masking with 0x7f drops the flag X sets on events sent with SendEvent, so either
            // kind of press matches.
            if ((event->response_type & 0x7f) == XCB_BUTTON_PRESS)
                press = *reinterpret_cast<xcb_button_press_event_t*>(event);
            // Events from xcb_poll_for_event are allocated for the caller, who must free them.
            std::free(event);
        }
        if (!press)
            std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(press) << "no button press reached the child";
    EXPECT_EQ(press->event, child);
    // Button 5 is the one downward notch from the delta {0, -1}.
    EXPECT_EQ(press->detail, 5);
    EXPECT_EQ(press->event_x, 10);
    EXPECT_EQ(press->event_y, 20);
    EXPECT_EQ(press->root_x, 410);
    // Destroying the parent destroys the child with it.
    xcb_destroy_window(c, parent);
    display.roundTrip();
}

TEST_F(EventPosterTest, AWindowThatIsGoneIsNotFound) {
    xcb_connection_t* c = display.connection();
    // The id is created and then destroyed, so by the time of the scroll it names no window.
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, display.root(), 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_destroy_window(c, window);
    display.roundTrip();
    const Status posted = poster->postScroll(WindowId(window), {5, 5}, {0, 1});
    ASSERT_FALSE(posted);
    EXPECT_EQ(posted.error().code, ErrorCode::notFound);
}

} // namespace
} // namespace quillet::e2e
