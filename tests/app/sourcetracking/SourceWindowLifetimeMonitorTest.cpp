// Source-window tracking over the fake desktop: the live frame, and the lifetime monitor's
// binding, destruction and exit evidence.
#include "app/sourcetracking/SourceWindowLifetimeMonitor.h"
#include "app/sourcetracking/SourceWindowGeometry.h"
#include "platform/fake/FakeDesktop.h"
#include "tests/app/catalog/MainThreadWait.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillet {
namespace {

// Every window opened here belongs to process 300, the Editor launched in SetUp; monitors are
// built over the fake desktop's window server, accessibility, workspace and a serial worker.
class SourceTrackingTest : public testing::Test {
protected:
    void SetUp() override { desktop.launchApplication({300, "Editor", "org.example.ed", {}}); }

    WindowRecord open(Rect frame = {100, 100, 640, 480}) {
        // Opens the window and reads its record back; the double unwrap assumes the lookup
        // succeeds and finds it.
        const WindowId id = desktop.openWindow({.pid = 300, .frame = frame, .title = "doc"});
        return *platform.windowServer->shareableWindow(id).value();
    }

    std::unique_ptr<SourceWindowLifetimeMonitor> monitor(const WindowRecord& target) {
        // A monitor queues its window lookup on worker when it is built; settle runs that lookup
        // to its end.
        return std::make_unique<SourceWindowLifetimeMonitor>(target, services);
    }

    // Lets a lookup started now come back.
    void settle() { ASSERT_TRUE(drain(worker)); }

    // Declaration order matters: platform is made from desktop, and services refers to platform's
    // objects and to worker, which must exist before it.
    FakeDesktop desktop;
    Platform platform = desktop.makePlatform();
    SerialWorker worker;
    SourceWindowServices services{*platform.windowServer, *platform.accessibility,
                                  *platform.workspace, worker};
};

// liveFrame gives the server's current frame only while the window is usable, and frame falls back
// instead: minimised keeps the server's 50,60,700,500, while zero width or destruction both fall
// back to the record's 100,100,640,480.
TEST_F(SourceTrackingTest, LiveFrameOnlyWhileOnScreen) {
    const WindowRecord window = open({100, 100, 640, 480});
    EXPECT_EQ(SourceWindowGeometry::liveFrame(*platform.windowServer, window),
              (Rect{100, 100, 640, 480}));
    desktop.setWindowFrame(window.id, {50, 60, 700, 500});
    EXPECT_EQ(SourceWindowGeometry::liveFrame(*platform.windowServer, window),
              (Rect{50, 60, 700, 500}));
    EXPECT_EQ(SourceWindowGeometry::frame(*platform.windowServer, window),
              (Rect{50, 60, 700, 500}));

    desktop.setWindowMinimized(window.id, true);
    EXPECT_EQ(SourceWindowGeometry::liveFrame(*platform.windowServer, window), std::nullopt);
    EXPECT_EQ(SourceWindowGeometry::frame(*platform.windowServer, window), (Rect{50, 60, 700, 500}))
        << "a minimised window still has bounds";

    desktop.setWindowMinimized(window.id, false);
    desktop.setWindowFrame(window.id, {50, 60, 0, 500});
    EXPECT_EQ(SourceWindowGeometry::liveFrame(*platform.windowServer, window), std::nullopt);
    EXPECT_EQ(SourceWindowGeometry::frame(*platform.windowServer, window), window.frame)
        << "unusable bounds fall back to the record's frame";

    desktop.destroyWindow(window.id);
    EXPECT_EQ(SourceWindowGeometry::liveFrame(*platform.windowServer, window), std::nullopt);
    EXPECT_EQ(SourceWindowGeometry::frame(*platform.windowServer, window), window.frame);
}

// presence is present at once, before the lookup ends; after settle the monitor is bound with one
// destruction observer.
TEST_F(SourceTrackingTest, BindsAndConfirmsDestruction) {
    const WindowRecord window = open();
    auto watched = monitor(window);
    EXPECT_EQ(watched->presence(), SourceWindowPresence::present);
    settle();
    ASSERT_TRUE(watched->isBound());
    EXPECT_EQ(desktop.callCount("accessibility.observeDestruction"), 1u);

    desktop.clearCalls();
    // refreshBinding on a bound monitor makes no platform calls.
    watched->refreshBinding();
    EXPECT_EQ(desktop.calls(), std::vector<std::string>{}) << "bound: nothing to do";

    // Destruction seen through the observer is reported as confirmed and missing, without marking
    // the application terminated.
    desktop.destroyWindow(window.id);
    EXPECT_TRUE(watched->destructionConfirmed());
    EXPECT_FALSE(watched->applicationTerminated());
    EXPECT_EQ(watched->presence(), SourceWindowPresence::missing);
}

// The second monitor is never settled, yet quitting process 300 makes it terminated and missing; a
// monitor built afterwards already knows the process has ended when its constructor returns.
TEST_F(SourceTrackingTest, ApplicationExitMakesTheWindowMissing) {
    const WindowRecord window = open();
    auto watched = monitor(window);
    settle();
    desktop.destroyWindow(window.id);
    auto other = monitor(open());
    desktop.quitApplication(300);
    EXPECT_TRUE(other->applicationTerminated());
    EXPECT_EQ(other->presence(), SourceWindowPresence::missing);

    // A monitor made after the process ended knows it at once.
    auto late = monitor(window);
    EXPECT_TRUE(late->applicationTerminated());
    EXPECT_EQ(late->presence(), SourceWindowPresence::missing);
}

// Without an owning application no accessibility lookup is made, the monitor never binds, and
// destruction leaves presence unknown rather than missing.
TEST_F(SourceTrackingTest, AWindowWithoutAProcessIsNeverBoundNorMissing) {
    WindowRecord window = open();
    window.owningApplication.reset();
    auto watched = monitor(window);
    settle();
    EXPECT_FALSE(watched->isBound());
    EXPECT_EQ(desktop.callCount("accessibility.windows"), 0u);
    desktop.destroyWindow(window.id);
    EXPECT_EQ(watched->presence(), SourceWindowPresence::unknown);
}

// Both windows share a frame and title, yet each monitor binds to its own, so destroying the upper
// one confirms only its monitor.
TEST_F(SourceTrackingTest, IdenticalWindowsStackedOnEachOtherAreToldApart) {
    const WindowRecord lower = open({100, 100, 640, 480});
    const WindowRecord upper = open({100, 100, 640, 480});
    auto lowerWatch = monitor(lower);
    auto upperWatch = monitor(upper);
    settle();
    ASSERT_TRUE(lowerWatch->isBound());
    ASSERT_TRUE(upperWatch->isBound());

    desktop.destroyWindow(upper.id);
    EXPECT_TRUE(upperWatch->destructionConfirmed());
    EXPECT_FALSE(lowerWatch->destructionConfirmed())
        << "another window of the same application was destroyed";
    EXPECT_EQ(lowerWatch->presence(), SourceWindowPresence::present);
}

// One monitor is stopped and another destroyed while their lookups are still queued; when settle
// runs them, neither binds nor installs an observer.
TEST_F(SourceTrackingTest, ALookupThatEndsAfterStopOrDestructionBindsNothing) {
    const WindowRecord window = open();
    auto stopped = monitor(window);
    stopped->stop();
    auto destroyed = monitor(window);
    destroyed.reset();
    settle();
    EXPECT_FALSE(stopped->isBound());
    EXPECT_EQ(desktop.callCount("accessibility.observeDestruction"), 0u);

    // After stop, refreshBinding starts nothing new, and a later destruction is not confirmed.
    stopped->refreshBinding();
    settle();
    EXPECT_FALSE(stopped->isBound()) << "stopped for good";
    desktop.destroyWindow(window.id);
    EXPECT_FALSE(stopped->destructionConfirmed());
}

// No lookup runs while the window is minimised, even once accessibility is granted; only the
// refresh after unminimising binds.
TEST_F(SourceTrackingTest, DoesNotStartWhileOffScreenOrWithoutWindowControl) {
    const WindowRecord window = open();
    desktop.setWindowMinimized(window.id, true);
    desktop.refuseAccessibility();
    auto watched = monitor(window);
    settle();
    desktop.grantAccessibility();
    watched->refreshBinding();
    settle();
    EXPECT_EQ(desktop.callCount("accessibility.windows"), 0u);
    EXPECT_FALSE(watched->isBound());

    desktop.setWindowMinimized(window.id, false);
    watched->refreshBinding();
    settle();
    EXPECT_TRUE(watched->isBound());
}

// The move lands after construction and before the answer is applied, so that answer is dropped; a
// refresh looks the window up again.
TEST_F(SourceTrackingTest, AWindowThatMovedDuringTheLookupIsNotBoundUntilAskedAgain) {
    const WindowRecord window = open({100, 100, 640, 480});
    auto watched = monitor(window);
    // Moves before the lookup's answer is applied on the main thread.
    desktop.moveWindow(window.id, {400, 300});
    settle();
    EXPECT_FALSE(watched->isBound());
    watched->refreshBinding();
    settle();
    EXPECT_TRUE(watched->isBound());
}

// An internal error leaves the monitor unbound and unconfirmed, and refreshBinding tries again; a
// notFound error on that retry counts as the window already gone.
TEST_F(SourceTrackingTest, FailedDestructionWatchRetriesUnlessTheWindowIsGone) {
    const WindowRecord window = open();
    desktop.failCalls(FakeCall::accessibilityObserveDestruction,
                      Error{ErrorCode::internal, "the server refused"});
    auto watched = monitor(window);
    settle();
    EXPECT_FALSE(watched->isBound());
    EXPECT_FALSE(watched->destructionConfirmed());

    desktop.failCalls(FakeCall::accessibilityObserveDestruction,
                      Error{ErrorCode::notFound, "the window no longer exists"});
    watched->refreshBinding();
    settle();
    EXPECT_TRUE(watched->destructionConfirmed()) << "gone before it could be watched";
    EXPECT_EQ(watched->presence(), SourceWindowPresence::missing);
}

} // namespace
} // namespace quillet
