// The X server's real stacking order as the pin button's hit test reads it: managed windows
// by their clients, override-redirect windows (popups, tooltips) as themselves, in the
// server's order, and nothing that shows nothing.
#include "platform/x11/X11WindowStack.h"
#include "tests/e2e/harness/QuilletProcess.h"
#include "tests/e2e/harness/TestClient.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <xcb/composite.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillet::e2e {
namespace {

// xcb replies are allocated with malloc and must be released with free.
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// A window of the test's own straight on the root, as toolkits make popups and tooltips.
xcb_window_t createWindow(XTestDisplay& display, Rect frame, bool overrideRedirect,
                          std::optional<std::string> type = {}, bool inputOnly = false,
                          bool map = true) {
    xcb_connection_t* c = display.connection();
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {overrideRedirect ? 1u : 0u};
    // An InputOnly window is created with depth 0 as the X protocol requires, while others take
    // their parent's depth. The only attribute set is override-redirect.
    xcb_create_window(c, inputOnly ? 0 : XCB_COPY_FROM_PARENT, window, display.root(),
                      std::int16_t(frame.x), std::int16_t(frame.y), std::uint16_t(frame.width),
                      std::uint16_t(frame.height), 0,
                      inputOnly ? XCB_WINDOW_CLASS_INPUT_ONLY : XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
    if (type) {
        const xcb_atom_t atom = display.atom(*type);
        // The window type is published as a single ATOM, as toolkits do for their popups.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, display.atom("_NET_WM_WINDOW_TYPE"),
                            XCB_ATOM_ATOM, 32, 1, &atom);
    }
    if (map)
        xcb_map_window(c, window);
    // The round trip makes the window and its properties exist on the server before the test reads
    // the stack.
    display.roundTrip();
    return window;
}

class WindowStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
        auto connection = XConnection::open();
        ASSERT_TRUE(connection) << connection.error().description;
        stack = std::make_unique<X11WindowStack>(*connection);
    }

    std::vector<StackedWindow> read() {
        auto windows = stack->frontToBack();
        EXPECT_TRUE(windows) << windows.error().description;
        return windows ? *windows : std::vector<StackedWindow>{};
    }
    static std::optional<std::size_t> indexOf(const std::vector<StackedWindow>& windows,
                                              xcb_window_t id) {
        // Searches by the `id` member through a projection.
        const auto it = std::ranges::find(windows, WindowId(id), &StackedWindow::id);
        if (it == windows.end())
            return std::nullopt;
        return std::size_t(it - windows.begin());
    }

    XTestDisplay display;
    std::unique_ptr<X11WindowStack> stack;
};

TEST_F(WindowStackTest, ManagedWindowsByTheirClientsAndPopupsAsThemselvesInTheServersOrder) {
    TestClient lower =
        TestClient::start(display, {"--size", "400x300", "--pos", "100,100", "--title", "Lower"});
    TestClient upper =
        TestClient::start(display, {"--size", "400x300", "--pos", "300,200", "--title", "Upper"});
    const xcb_window_t popup = createWindow(display, {350, 250, 200, 100}, true);
    const xcb_window_t tooltip =
        createWindow(display, {120, 120, 150, 30}, true, "_NET_WM_WINDOW_TYPE_TOOLTIP");
    const xcb_window_t inputOnly = createWindow(display, {0, 0, 50, 50}, true, {}, true);
    const xcb_window_t unmapped = createWindow(display, {0, 0, 50, 50}, true, {}, false, false);
    const std::uint32_t halfOpaque = 0x80000000u;
    xcb_change_property(display.connection(), XCB_PROP_MODE_REPLACE, popup,
                        display.atom("_NET_WM_WINDOW_OPACITY"), XCB_ATOM_CARDINAL, 32, 1,
                        &halfOpaque);
    display.roundTrip();

    auto windows = read();
    const auto at = [&](xcb_window_t id) { return indexOf(windows, id); };
    // All four visible windows must be present before the order checks dereference their indices.
    ASSERT_TRUE(at(lower.window()) && at(upper.window()) && at(popup) && at(tooltip));
    EXPECT_FALSE(at(unmapped)) << "an unmapped window shows nothing";
    // Front to back: the popups mapped last are on top, the upper window above the lower.
    EXPECT_LT(*at(tooltip), *at(popup)) << "created later, so higher";
    EXPECT_LT(*at(popup), *at(upper.window()));
    EXPECT_LT(*at(upper.window()), *at(lower.window()));

    // A managed window is reported by its client, with the frame the window manager draws and,
    // separately, the client's own area on the root.
    const StackedWindow& managed = windows[*at(lower.window())];
    EXPECT_EQ(managed.type, HoverTriggerWindowType::normal);
    EXPECT_EQ(managed.ownerPid, lower.pid());
    EXPECT_EQ(managed.title, "Lower");
    EXPECT_EQ(managed.applicationName, "QuilletTestClient");
    const auto frame = display.outerFrame(lower.window());
    ASSERT_TRUE(frame);
    EXPECT_EQ(managed.frame, *frame) << "what the window manager's frame covers";
    const auto client = rootGeometry(display, lower.window());
    ASSERT_TRUE(client);
    EXPECT_EQ(managed.clientFrame, *client);
    EXPECT_GT(managed.clientFrame.minY(), managed.frame.minY()) << "below the title bar";

    EXPECT_EQ(windows[*at(popup)].type, HoverTriggerWindowType::untypedOverrideRedirect);
    EXPECT_EQ(windows[*at(popup)].frame, (Rect{350, 250, 200, 100}));
    EXPECT_NEAR(windows[*at(popup)].alpha, 0.5, 0.01);
    EXPECT_EQ(windows[*at(tooltip)].type, HoverTriggerWindowType::tooltip);
    ASSERT_TRUE(at(inputOnly));
    // An InputOnly window is still listed, but with alpha 0 because it draws nothing.
    EXPECT_EQ(windows[*at(inputOnly)].alpha, 0) << "an InputOnly window shows nothing";

    // Raising the lower window changes the order.
    xcb_client_message_event_t activate{};
    activate.response_type = XCB_CLIENT_MESSAGE;
    activate.format = 32;
    activate.window = lower.window();
    activate.type = display.atom("_NET_ACTIVE_WINDOW");
    // A _NET_ACTIVE_WINDOW request with source indication 2, which marks it as coming from a
    // pager. It is sent to the root with the substructure masks, as window-manager requests are.
    activate.data.data32[0] = 2;
    xcb_send_event(display.connection(), 0, display.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&activate));
    // Each poll rereads the stack into `windows`, so `at` looks up indices in the fresh list.
    ASSERT_TRUE(display.waitUntil([&] {
        windows = read();
        return at(lower.window()) && at(upper.window()) &&
               *at(lower.window()) < *at(upper.window());
    })) << "the raised window is not in front";
}

TEST_F(WindowStackTest, TheCompositingManagersOverlayWindowIsNeverInIt) {
    xcb_connection_t* c = display.connection();
    // The composite extension's version is queried before any other composite request.
    Reply<xcb_composite_query_version_reply_t> version(
        xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr),
        &std::free);
    ASSERT_TRUE(version);
    // The test plays a compositing manager: asking for the overlay window maps it over
    // everything.
    Reply<xcb_composite_get_overlay_window_reply_t> overlay(
        xcb_composite_get_overlay_window_reply(
            c, xcb_composite_get_overlay_window(c, display.root()), nullptr),
        &std::free);
    ASSERT_TRUE(overlay);
    // Only a viewable overlay makes its absence from the stack meaningful.
    ASSERT_TRUE(display.isViewable(overlay->overlay_win));
    TestClient client = TestClient::start(display, {"--size", "300x200", "--pos", "50,50"});

    const auto windows = read();
    EXPECT_FALSE(indexOf(windows, overlay->overlay_win));
    EXPECT_TRUE(indexOf(windows, client.window())) << "the windows below it are all there";
    // Releasing the overlay unmaps it, and the round trip makes sure that has happened before the
    // test ends.
    xcb_composite_release_overlay_window(c, display.root());
    display.roundTrip();
}

} // namespace
} // namespace quillet::e2e
