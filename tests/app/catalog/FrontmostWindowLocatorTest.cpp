/*
 * These tests check which window the locator picks from the application in front, using the fake
 * desktop. The fixture launches two applications, and tests open windows back to front, so the
 * last one opened is frontmost. Each windowID call reads the fake platform's workspace and window
 * server anew. The cases cover the size threshold, window layer, minimised windows, this process
 * being in front, no active window and a failing window list.
 */
#include "app/catalog/FrontmostWindowLocator.h"
#include "platform/fake/FakeDesktop.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

class FrontmostWindowLocatorTest : public testing::Test {
protected:
    void SetUp() override {
        desktop.launchApplication({300, "Editor", "org.example.editor", {}});
        desktop.launchApplication({301, "Viewer", "org.example.viewer", {}});
    }

    WindowId open(ProcessId pid, Rect frame, int layer = 0) {
        return desktop.openWindow({.pid = pid, .frame = frame, .title = "w", .layer = layer});
    }

    FakeDesktop desktop;
    Platform platform = desktop.makePlatform();
    FrontmostWindowLocator locator{*platform.workspace, *platform.windowServer};
};

TEST_F(FrontmostWindowLocatorTest, TakesTheFrontmostLargeEnoughNormalWindowOfTheFrontApp) {
    // Back to front.
    const WindowId further = open(300, {0, 0, 800, 600});
    // Every window opened after this one, though nearer the front, is ruled out: it belongs to the
    // other application, is 159 wide, is 99.5 tall, is on layer 3, or is minimised. So 160 x 100
    // is just large enough.
    const WindowId expected = open(300, {0, 0, 160, 100});
    open(301, {0, 0, 800, 600});
    open(300, {0, 0, 159, 600});
    open(300, {0, 0, 600, 99.5});
    open(300, {0, 0, 800, 600}, 3);
    const WindowId minimised = open(300, {0, 0, 800, 600});
    desktop.setWindowMinimized(minimised, true);
    // The active window only decides which application is in front. The answer is that
    // application's frontmost qualifying window, not the active window itself.
    desktop.setActiveWindow(further);

    EXPECT_EQ(locator.windowID(), expected);
}

TEST_F(FrontmostWindowLocatorTest, AnswersNothingWhenNoOtherApplicationIsInFront) {
    desktop.launchApplication({desktop.ownProcessId(), "Quillet", std::nullopt, {}});
    const WindowId other = open(300, {0, 0, 800, 600});
    const WindowId ours = open(desktop.ownProcessId(), {0, 0, 800, 600});

    struct Case {
        const char* name;
        std::optional<WindowId> active;
    };
    for (const Case& c : {Case{"we are in front", ours}, Case{"nothing is active", std::nullopt}}) {
        SCOPED_TRACE(c.name);
        desktop.setActiveWindow(c.active);
        EXPECT_EQ(locator.windowID(), std::nullopt);
    }

    desktop.setActiveWindow(other);
    // The remaining window is 100 x 100, which is too small, so the answer is nothing rather than
    // a smaller window.
    const WindowId small = open(300, {0, 0, 100, 100});
    desktop.destroyWindow(other);
    desktop.setActiveWindow(small);
    EXPECT_EQ(locator.windowID(), std::nullopt) << "only windows too small are left";

    // A failing window list gives no window rather than an error, even though a large window is
    // present.
    desktop.failCalls(FakeCall::windowServerWindowList, Error{ErrorCode::unavailable, "no list"});
    open(300, {0, 0, 800, 600});
    EXPECT_EQ(locator.windowID(), std::nullopt);
}

} // namespace
} // namespace quillet
