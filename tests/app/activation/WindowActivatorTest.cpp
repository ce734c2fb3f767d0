/*
 * Drives WindowActivator against a fake desktop and checks, through the fake's recorded calls,
 * what it changes. Activating restores, moves, resizes and raises a pinned window in that order,
 * turning a screen-space target into window-server coordinates. The window's accessibility context
 * is found by id whatever its title. Without permission, owner, window or running application,
 * every call returns false and changes nothing.
 */
#include "app/activation/WindowActivator.h"
#include "platform/fake/FakeDesktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

class WindowActivatorTest : public testing::Test {
protected:
    void SetUp() override {
        // Application 300 has an id and 301 none; tests open several windows of 300, so the
        // activator has to tell them apart.
        desktop.launchApplication({300, "Editor", "org.example.ed", {}});
        desktop.launchApplication({301, "Other", std::nullopt, {}});
    }

    WindowRecord open(ProcessId pid, std::optional<std::string> title,
                      Rect frame = {10, 20, 640, 480}) {
        const WindowId id =
            desktop.openWindow({.pid = pid, .frame = frame, .title = std::move(title)});
        // The record comes from the window server's list, so it carries the owning application
        // that the activator checks.
        return *platform.windowServer->shareableWindow(id).value();
    }

    // The calls that change something, in order.
    std::vector<std::string> actions() const {
        std::vector<std::string> result;
        for (const std::string& call : desktop.calls()) {
            for (const char* name :
                 {"workspace.activate", "accessibility.setMinimized", "accessibility.setPosition",
                  "accessibility.setSize", "accessibility.raise"}) {
                // Matching the name plus a trailing space keeps the filter to these exact calls,
                // and the outer loop keeps their recorded order.
                if (call.starts_with(std::string(name) + " "))
                    result.push_back(call);
            }
        }
        return result;
    }

    FakeDesktop desktop;
    Platform platform = desktop.makePlatform();
    WindowActivator activator{*platform.accessibility, *platform.workspace, *platform.screens};
};

TEST_F(WindowActivatorTest, RestoresMovesAndRaisesThePinnedWindowInOrder) {
    const WindowRecord pinned = open(300, "doc");
    // A second window of the same application and one of another application, so the activator
    // must act on the pinned one only.
    open(300, "other document");
    open(301, "in front");
    desktop.setWindowMinimized(pinned.id, true);
    // Calls made while setting up are dropped, leaving only what activate() does.
    desktop.clearCalls();

    // Screen space on the 1440 x 900 primary: the bottom edge at y = 100 is window-server
    // y = 900 - (100 + 300) = 500.
    ASSERT_TRUE(activator.activate(pinned, Rect{40, 100, 400, 300}));

    const std::string id = std::to_string(pinned.id);
    // Application first, then the window is unminimised, moved, resized and raised, each on the
    // pinned id.
    EXPECT_EQ(actions(), (std::vector<std::string>{
                             "workspace.activate 300",
                             "accessibility.setMinimized " + id + " false",
                             "accessibility.setPosition " + id + " (40,500)",
                             "accessibility.setSize " + id + " 400x300",
                             "accessibility.raise " + id,
                         }));
    const auto after = desktop.window(pinned.id);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->frame, (Rect{40, 500, 400, 300}));
    EXPECT_FALSE(after->isMinimized);
    // The raised window is first in the fake's window list and is now the active window.
    EXPECT_EQ(desktop.windows().front().id, pinned.id);
    EXPECT_EQ(desktop.activeWindow(), pinned.id);
}

TEST_F(WindowActivatorTest, WithoutATargetTheWindowStaysWhereItIs) {
    const WindowRecord pinned = open(300, "doc", {10, 20, 640, 480});
    open(301, "in front");
    ASSERT_TRUE(activator.activate(pinned));
    // With no target rectangle activate() makes no position call, yet the window still becomes
    // active.
    EXPECT_EQ(desktop.callCount("accessibility.setPosition"), 0u);
    EXPECT_EQ(desktop.window(pinned.id)->frame, (Rect{10, 20, 640, 480}));
    EXPECT_EQ(desktop.activeWindow(), pinned.id);
}

TEST_F(WindowActivatorTest, TheContextIsThePinnedWindowWhateverItsTitle) {
    struct Case {
        const char* name;
        std::optional<std::string> pinnedTitle;
        std::optional<std::string> otherTitle;
    };
    // An empty, missing or duplicate title must not lead the activator to the other window of the
    // same application: the context and the minimise both hit the pinned id.
    for (const Case& c :
         {Case{"empty title", "", "first listed"}, Case{"no title", std::nullopt, "first listed"},
          Case{"same title as another window", "doc", "doc"}}) {
        SCOPED_TRACE(c.name);
        const WindowRecord pinned = open(300, c.pinnedTitle);
        const WindowRecord other = open(300, c.otherTitle);
        auto context = activator.accessibilityContext(pinned);
        ASSERT_TRUE(context);
        EXPECT_EQ(context->window, pinned.id);
        EXPECT_EQ(context->runningApplication.pid, 300);
        ASSERT_TRUE(activator.minimize(pinned));
        EXPECT_TRUE(desktop.window(pinned.id)->isMinimized);
        EXPECT_FALSE(desktop.window(other.id)->isMinimized);
    }
}

TEST_F(WindowActivatorTest, DoesNothingWithoutAContext) {
    const WindowRecord pinned = open(300, "doc");
    WindowRecord ownerless = pinned;
    ownerless.owningApplication.reset();
    WindowRecord wrongOwner = pinned;
    // The record names application 301, which has no such window.
    wrongOwner.owningApplication->pid = 301;
    const WindowRecord gone = open(300, "gone");
    desktop.destroyWindow(gone.id);
    const WindowRecord quit = open(301, "quit");
    desktop.quitApplication(301);

    struct Case {
        const char* name;
        WindowRecord window;
        bool refuseAccessibility;
    };
    // Only the first case refuses accessibility; the others grant it again, so each fails for its
    // own reason alone.
    for (const Case& c :
         {Case{"no window control", pinned, true}, Case{"no owner", ownerless, false},
          Case{"owner has no such window", wrongOwner, false},
          Case{"window destroyed", gone, false}, Case{"application quit", quit, false}}) {
        SCOPED_TRACE(c.name);
        if (c.refuseAccessibility)
            desktop.refuseAccessibility();
        else
            desktop.grantAccessibility();
        desktop.clearCalls();
        EXPECT_FALSE(activator.accessibilityContext(c.window));
        EXPECT_FALSE(activator.activate(c.window, Rect{0, 0, 100, 100}));
        EXPECT_FALSE(activator.minimize(c.window));
        // No changing call at all, not even activating the application.
        EXPECT_EQ(actions(), std::vector<std::string>{});
    }
    // After all the failures the pinned window's frame is still the one it opened with.
    EXPECT_EQ(desktop.window(pinned.id)->frame, pinned.frame);
}

TEST_F(WindowActivatorTest, AFailedMinimiseIsReportedAndNoScreenMeansNoMove) {
    const WindowRecord pinned = open(300, "doc");
    // The fake's set-minimised call fails with notFound, and minimize() reports false; nullopt
    // clears the failure again.
    desktop.failCalls(FakeCall::accessibilitySetMinimized, Error{ErrorCode::notFound, "gone"});
    EXPECT_FALSE(activator.minimize(pinned));
    desktop.failCalls(FakeCall::accessibilitySetMinimized, std::nullopt);

    desktop.setScreens({});
    desktop.clearCalls();
    // With no screen, activate() still succeeds and raises, but makes no position call.
    ASSERT_TRUE(activator.activate(pinned, Rect{0, 0, 100, 100}));
    EXPECT_EQ(desktop.callCount("accessibility.setPosition"), 0u);
    EXPECT_EQ(desktop.callCount("accessibility.raise"), 1u);
}

} // namespace
} // namespace quillet
