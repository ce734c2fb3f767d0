/*
 * Drives the overlay driver process and the X session around it from a test. start builds the
 * driver's command line and launches it; waitFor then reads the driver's output line by line
 * against one deadline, and waitForWindow turns a reported window id into an xcb_window_t. The
 * free functions act through xdotool as a person's pointer and keys would, and the X queries read
 * replies on the XTestDisplay's connection, each reply held by a Reply so it is freed.
 */
#include "tests/e2e/harness/OverlayDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace quillet::e2e {

namespace {

// libxcb allocates replies with malloc, so a Reply releases them with std::free; a failed request
// leaves it null, and each caller tests for that before reading.
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

void xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const auto result = runCommand(argv);
    EXPECT_EQ(result.exitCode, 0) << "xdotool failed: " << result.output;
}

} // namespace

OverlayDriver OverlayDriver::start(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{QUILLET_OVERLAY_DRIVER};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    OverlayDriver driver;
    driver.driver = TestProcess::start(argv, true);
    return driver;
}

std::optional<std::string> OverlayDriver::waitFor(const std::string& prefix,
                                                  std::chrono::milliseconds timeout) {
    // One deadline covers the whole wait: each readLine gets only the time still left, so many
    // skipped lines cannot stretch the wait past `timeout`.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        auto line = driver.readLine(left);
        if (!line)
            return std::nullopt;
        if (line->starts_with(prefix))
            return line->substr(prefix.size());
    }
}

std::optional<xcb_window_t> OverlayDriver::waitForWindow(const std::string& prefix) {
    const auto rest = waitFor(prefix + " 0x");
    if (!rest)
        return std::nullopt;
    // The text after "0x" is read as hexadecimal: for prefix "MENU" the line "MENU 0x1c00003"
    // gives window 0x1c00003.
    return xcb_window_t(std::stoul(*rest, nullptr, 16));
}

void movePointer(int x, int y) {
    const auto at = runCommand({"xdotool", "getmouselocation"});
    // The trailing space keeps a pointer at x:10 y:20 from passing for a request of (10, 2); only
    // a move that is still needed is made with --sync.
    if (at.output.starts_with("x:" + std::to_string(x) + " y:" + std::to_string(y) + " "))
        return;
    xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
}

void pressButton() {
    xdotool({"mousedown", "1"});
}

void releaseButton() {
    xdotool({"mouseup", "1"});
}

void typeKey(const std::string& key) {
    xdotool({"key", key});
}

Compositor::Compositor(XTestDisplay& display) {
    process = TestProcess::start({"xcompmgr"}, false);
    const xcb_atom_t selection = display.atom("_NET_WM_CM_S0");
    xcb_connection_t* c = display.connection();
    // Polls until some client owns the selection; a null reply counts as not yet.
    const bool running = display.waitUntil([&] {
        Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr),
            &std::free);
        return owner && owner->owner != XCB_NONE;
    });
    EXPECT_TRUE(running) << "xcompmgr did not take the compositing manager's selection";
}

bool isOverrideRedirect(XTestDisplay& display, xcb_window_t window) {
    xcb_connection_t* c = display.connection();
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr),
        &std::free);
    return attributes && attributes->override_redirect != 0;
}

xcb_window_t inputFocus(XTestDisplay& display) {
    xcb_connection_t* c = display.connection();
    Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
    return focus ? focus->focus : xcb_window_t{XCB_NONE};
}

std::vector<xcb_window_t> shownOverrideRedirectWindows(XTestDisplay& display, pid_t pid) {
    xcb_connection_t* c = display.connection();
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, display.root()), nullptr), &std::free);
    std::vector<xcb_window_t> found;
    if (!tree)
        return found;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    // Only the root's direct children are looked at; a window counts when its first _NET_WM_PID
    // value is `pid`, it is viewable and it is override-redirect, so a window without the property
    // is passed over.
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t window = children[i];
        const auto owner = display.cardinals(window, "_NET_WM_PID");
        if (!owner.empty() && pid_t(owner.front()) == pid && display.isViewable(window) &&
            isOverrideRedirect(display, window))
            found.push_back(window);
    }
    return found;
}

} // namespace quillet::e2e
