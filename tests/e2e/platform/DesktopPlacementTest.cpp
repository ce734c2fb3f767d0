// Following a window's place on the desktops against a real window manager (openbox): the
// placement read when the watch starts, then each change as it happens (minimised and
// restored, sent to another desktop, another desktop shown, made sticky), and nothing once the
// watch has ended.
#include "core/sourcetracking/SourceWindowState.h"
#include "platform/x11/X11Accessibility.h"
#include "platform/x11/X11Availability.h"
#include "platform/x11/XConnection.h"
#include "tests/e2e/harness/CapturedStderr.h"
#include "tests/e2e/harness/PostedCalls.h"
#include "tests/e2e/harness/TestClient.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillet::e2e {
namespace {

class DesktopPlacementTest : public ::testing::Test {
protected:
    // Waits until the root window's _NET_SUPPORTED lists _NET_MOVERESIZE_WINDOW, so that no test
    // starts before the window manager has published its hints. It then builds the availability
    // and accessibility objects on a fresh connection. Both are given the same poster, so their
    // callbacks run only when `posted.runPending()` is called.
    void SetUp() override {
        ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
        ASSERT_TRUE(display.waitUntil([&] {
            auto supported = display.atomList(display.root(), "_NET_SUPPORTED");
            return std::ranges::find(supported, display.atom("_NET_MOVERESIZE_WINDOW")) !=
                   supported.end();
        }));
        auto opened = XConnection::open();
        ASSERT_TRUE(opened) << opened.error().description;
        auto started = X11Availability::start("", false, posted.poster());
        ASSERT_TRUE(started) << started.error().description;
        availability = std::move(*started);
        availability->setServices({PlatformService::windowList, PlatformService::windowControl},
                                  {});
        accessibility =
            std::make_unique<X11Accessibility>(*opened, *availability, "", posted.poster());
        // Each test starts on desktop 0, which the first placement checks (desktop 0 of 0) depend
        // on.
        showDesktop(0);
    }
    // Showing desktop 0 again keeps a test that stopped midway from leaving the next test on
    // desktop 1.
    void TearDown() override { showDesktop(0); }

    // Every command is run through xdotool and must exit with status 0.
    static void run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "xdotool");
        ASSERT_EQ(runCommand(arguments).exitCode, 0);
    }
    // Returns only once the root's _NET_CURRENT_DESKTOP reads exactly `desktop`, so the next step
    // sees the switch as finished.
    void showDesktop(std::uint32_t desktop) {
        run({"set_desktop", std::to_string(desktop)});
        ASSERT_TRUE(display.waitUntil([&] {
            return display.cardinals(display.root(), "_NET_CURRENT_DESKTOP") ==
                   std::vector<std::uint32_t>{desktop};
        }));
    }
    // Waits, running posted calls, until `condition` holds.
    bool waitFor(const std::function<bool()>& condition) {
        // Placement callbacks arrive as posted calls, so `seen` can grow only if they are run
        // inside the wait.
        return display.waitUntil([&] {
            posted.runPending();
            return condition();
        });
    }

    XTestDisplay display;
    PostedCalls posted;
    std::unique_ptr<X11Availability> availability;
    std::unique_ptr<X11Accessibility> accessibility;
};

TEST_F(DesktopPlacementTest, EachChangeArrivesAsItHappens) {
    auto client = TestClient::start(display, {"--title", "Placed"});
    const xcb_window_t w = client.window();
    const std::string id = std::to_string(w);
    std::vector<SourceWindowState> seen;
    // Each placement told, for the failure messages.
    std::string told;
    // Each reported placement is stored as the state it maps to. In `told`, 99 stands for a
    // desktop that was absent.
    auto watch = accessibility->observeDesktopPlacement(w, [&](const WindowDesktopPlacement& p) {
        seen.push_back(sourceWindowState(p));
        told += " [minimised " + std::to_string(p.isMinimized) + ", sticky " +
                std::to_string(p.isSticky) + ", desktop " + std::to_string(p.desktop.value_or(99)) +
                " of " + std::to_string(p.currentDesktop.value_or(99)) + "]";
    });
    ASSERT_TRUE(watch) << watch.error().description;
    // The placement at the moment the watch starts is returned with the watch itself, not through
    // the callback.
    EXPECT_EQ(watch->placement.desktop, 0u);
    EXPECT_EQ(watch->placement.currentDesktop, 0u);
    EXPECT_FALSE(watch->placement.isMinimized);

    // Steps run in order, each judged by the last state reported after it. Sent to desktop 1 while
    // 0 is shown gives onAnotherDesktop. Showing 1 gives live, and showing 0 again gives
    // onAnotherDesktop. Desktop -1 (all desktops) gives live.
    const struct {
        const char* name;
        std::function<void()> act;
        SourceWindowState state;
    } steps[] = {
        {"minimised", [&] { display.iconify(w); }, SourceWindowState::minimized},
        {"restored",
         [&] {
             run({"windowactivate", "--sync", id});
         },
         SourceWindowState::live},
        {"sent to desktop 1",
         [&] {
             run({"set_desktop_for_window", id, "1"});
         },
         SourceWindowState::onAnotherDesktop},
        {"desktop 1 shown", [&] { showDesktop(1); }, SourceWindowState::live},
        {"desktop 0 shown", [&] { showDesktop(0); }, SourceWindowState::onAnotherDesktop},
        {"made sticky",
         [&] {
             run({"set_desktop_for_window", id, "-1"});
         },
         SourceWindowState::live},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const std::size_t before = seen.size();
        step.act();
        // Any extra intermediate reports are accepted, as long as at least one new report arrives
        // and the latest matches.
        ASSERT_TRUE(waitFor([&] { return seen.size() > before && seen.back() == step.state; }))
            << "told:" << told;
    }

    // Gone with its watch: nothing more, also for a change already on its way.
    run({"set_desktop_for_window", id, "1"});
    // The move to desktop 1 was requested just before the reset and may still be on its way, so
    // this also checks that an in-flight change is dropped.
    watch->subscription.reset();
    const std::size_t toldBefore = seen.size();
    // Waiting for _NET_WM_DESKTOP to read 1 makes sure that earlier change really happened after
    // the reset.
    ASSERT_TRUE(display.waitUntil(
        [&] { return display.cardinals(w, "_NET_WM_DESKTOP") == std::vector<std::uint32_t>{1}; }));
    run({"set_desktop_for_window", id, "0"});
    ASSERT_TRUE(display.waitUntil([&] { return display.isViewable(w); }));
    // The round trip and the pending posted calls flush anything the two moves could still
    // deliver.
    display.roundTrip();
    posted.runPending();
    EXPECT_EQ(seen.size(), toldBefore);

    // Captures everything written to stderr from here to `finish()`.
    CapturedStderr output;
    client.processHandle().stop();
    ASSERT_TRUE(display.waitUntil([&] { return !display.exists(w); }));
    // Watching a window that no longer exists must fail with notFound and print nothing.
    auto gone = accessibility->observeDesktopPlacement(w, [](const WindowDesktopPlacement&) {});
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().code, ErrorCode::notFound);
    EXPECT_EQ(output.finish(), "") << "a vanished window is a normal answer, not noise";
}

} // namespace
} // namespace quillet::e2e
