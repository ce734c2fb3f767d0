// The application controller's registries of mini windows, the ways of pinning and the
// global actions, over the fake desktop.
#include "app/localization/L10n.h"
#include "app/miniwindow/FloatingWindowController.h"
#include "app/miniwindow/MiniWindowPanel.h"
#include "app/shell/AppDelegate.h"
#include "core/preferences/VindlePreferences.h"
#include "tests/app/miniwindow/MiniWindowTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quillet {
namespace {

// Fixture that builds a new AppDelegate over the fixture's platform for each test, with no
// command-line arguments, and counts beeps instead of sounding them.
class AppDelegateTest : public MiniWindowFixture {
protected:
    void SetUp() override {
        MiniWindowFixture::SetUp();
        delegate = std::make_unique<AppDelegate>(platform, QStringList{});
        // Counting beeps lets ActionsOfLaterVersionsSaySoPlainly check which actions answer with a
        // beep and which answer silently.
        delegate->beep = [this] { ++beeps; };
    }
    void TearDown() override {
        // The delegate is released before MiniWindowFixture::TearDown runs, so its mini windows
        // are gone before the base fixture's own teardown.
        delegate.reset();
        MiniWindowFixture::TearDown();
    }

    // Returns the controller pinned for the window id, or null once that pin is closed, as
    // TemporaryHideRestoresWhatWasThereBefore expects.
    FloatingWindowController* windowPin(WindowId id) const {
        return delegate->miniWindows().windowPin(id);
    }
    std::vector<FloatingWindowController*> regionPins() const {
        return delegate->miniWindows().regionPins();
    }
    static bool visible(const FloatingWindowController* controller) {
        return controller->panel().isVisible();
    }
    // Turns a rect given as fractions of the window's frame into screen coordinates on display 1.
    // With a frame of {300, 300, 640, 480} and relative {0.25, 0.25, 0.5, 0.5}, the rect is {460,
    // 420, 320, 240}.
    ScreenRegion regionOf(WindowId id, Rect relative) {
        const WindowRecord window = record(id);
        return {.displayID = 1,
                .rect = {window.frame.x + relative.x * window.frame.width,
                         window.frame.y + relative.y * window.frame.height,
                         relative.width * window.frame.width,
                         relative.height * window.frame.height},
                .sourceWindow = window,
                .relativeRect = relative};
    }

    std::unique_ptr<AppDelegate> delegate;
    int beeps = 0;
};

// The close-panels action must end every window pin and region pin: both registries end up empty,
// each controller reports closed, and no capture stream is left running.
TEST_F(AppDelegateTest, ClosingAllLeavesBothRegistriesEmpty) {
    const WindowId a = openWindow();
    const WindowId b = openWindow({300, 300, 640, 480}, "Other");
    delegate->pinning().pin(record(a));
    delegate->pinning().pin(record(b));
    delegate->pinning().pinRegion(regionOf(a, {0.25, 0.25, 0.5, 0.5}));
    settle();
    ASSERT_EQ(delegate->miniWindows().all().size(), 3u);
    // The list is copied before closing because the registries are empty afterwards, and the
    // controllers still have to be checked.
    const auto all = delegate->miniWindows().all();

    delegate->handleGlobalShortcut(GlobalShortcutAction::closePanels());
    EXPECT_TRUE(delegate->miniWindows().windowPins().empty());
    EXPECT_TRUE(delegate->miniWindows().regionPins().empty());
    for (const FloatingWindowController* controller : all)
        EXPECT_TRUE(controller->isClosed());
    EXPECT_TRUE(desktop.capture().runningStreams().empty());
}

// Toggling shows every mini window if any is hidden, and hides all of them only when all are
// visible; hiding does not stop capture.
TEST_F(AppDelegateTest, TogglePanels) {
    delegate->handleGlobalShortcut(GlobalShortcutAction::togglePanels());
    EXPECT_TRUE(delegate->miniWindows().all().empty()) << "nothing to show or hide";

    const WindowId a = openWindow();
    const WindowId b = openWindow({300, 300, 640, 480}, "Other");
    delegate->pinning().pin(record(a));
    delegate->pinning().pin(record(b));
    // Hiding one of the two gives the mixed state in which the toggle must show both.
    windowPin(a)->hideMiniWindow();

    delegate->handleGlobalShortcut(GlobalShortcutAction::togglePanels());
    EXPECT_TRUE(visible(windowPin(a)) && visible(windowPin(b))) << "one hidden: all shown";
    delegate->handleGlobalShortcut(GlobalShortcutAction::togglePanels());
    EXPECT_FALSE(visible(windowPin(a)) || visible(windowPin(b))) << "all visible: all hidden";
    // settle lets the capture streams start before they are counted.
    settle();
    EXPECT_EQ(desktop.capture().runningStreams().size(), 2u)
        << "hidden mini windows keep capturing";
}

TEST_F(AppDelegateTest, TemporaryHideRestoresWhatWasThereBefore) {
    const WindowId shown = openWindow();
    const WindowId hidden = openWindow({300, 300, 640, 480}, "Hidden");
    const WindowId closing = openWindow({400, 400, 640, 480}, "Closing");
    delegate->pinning().pin(record(shown));
    delegate->pinning().pin(record(hidden));
    delegate->pinning().pin(record(closing));
    delegate->pinning().pinRegion(regionOf(shown, {0, 0, 0.5, 0.5}));
    windowPin(hidden)->hideMiniWindow();

    // true starts the hold; every mini window is hidden, including the region pin.
    delegate->handleGlobalShortcut(GlobalShortcutAction::temporaryHide(true));
    EXPECT_TRUE(delegate->isTemporarilyHiding());
    for (const FloatingWindowController* controller : delegate->miniWindows().all())
        EXPECT_FALSE(visible(controller));

    const WindowId during = openWindow({500, 100, 640, 480}, "During");
    delegate->pinning().pin(record(during));
    // Pinning and closing during the hold check that the release restores only what was visible
    // before the hold, plus what was pinned meanwhile.
    windowPin(closing)->close();

    delegate->handleGlobalShortcut(GlobalShortcutAction::temporaryHide(false));
    EXPECT_TRUE(visible(windowPin(shown)));
    EXPECT_FALSE(visible(windowPin(hidden))) << "hidden before the hold, hidden after";
    EXPECT_TRUE(visible(windowPin(during))) << "pinned during the hold";
    EXPECT_EQ(windowPin(closing), nullptr);
    EXPECT_TRUE(visible(regionPins().at(0)));
    // Once released, the delegate no longer reports a hold in progress.
    EXPECT_FALSE(delegate->isTemporarilyHiding()) << "both maps are empty again";
}

// The paused flag is kept even with no mini windows, so it flips on its own.
TEST_F(AppDelegateTest, ToggleCapturePausesAndResumesEveryMiniWindow) {
    delegate->handleGlobalShortcut(GlobalShortcutAction::toggleCapture());
    EXPECT_TRUE(delegate->capturesArePaused()) << "the flag flips with no mini windows";
    delegate->handleGlobalShortcut(GlobalShortcutAction::toggleCapture());
    EXPECT_FALSE(delegate->capturesArePaused());

    const WindowId a = openWindow();
    delegate->pinning().pin(record(a));
    delegate->pinning().pinRegion(regionOf(a, {0, 0, 0.5, 0.5}));
    settle();
    // One window pin and one region pin give two streams.
    ASSERT_EQ(desktop.capture().runningStreams().size(), 2u);

    delegate->handleGlobalShortcut(GlobalShortcutAction::toggleCapture());
    settle();
    EXPECT_TRUE(desktop.capture().runningStreams().empty());

    // Pinned while paused: it captures like any other.
    const WindowId b = openWindow({300, 300, 640, 480}, "Other");
    // A pin made while paused still starts capturing, so one stream runs.
    delegate->pinning().pin(record(b));
    settle();
    EXPECT_EQ(desktop.capture().runningStreams().size(), 1u);

    // Resuming restarts the two paused streams next to the running one: 3 in all, and no
    // controller is left paused.
    delegate->handleGlobalShortcut(GlobalShortcutAction::toggleCapture());
    settle();
    EXPECT_EQ(desktop.capture().runningStreams().size(), 3u);
    for (const FloatingWindowController* controller : delegate->miniWindows().all())
        EXPECT_FALSE(controller->isCapturePaused());
}

// Arranging moves each panel into a column from the top right of the area, 216 high with a gap of
// 14 between panels, so the second origin is at 635 - 230 = 405.
TEST_F(AppDelegateTest, ArrangingPlacesEachMiniWindowClearOfThePreviousOnes) {
    const WindowId a = openWindow();
    const WindowId b = openWindow({300, 300, 800, 450}, "Other");
    delegate->pinning().pin(record(a));
    delegate->pinning().pin(record(b));
    // Both panels are put at overlapping frames, so only the arrangement can produce the expected
    // origins.
    windowPin(a)->setPanelFrame({500, 500, 384, 216});
    windowPin(b)->setPanelFrame({520, 520, 384, 216});

    delegate->handleGlobalShortcut(GlobalShortcutAction::arrangePanels());
    // Right: the first at the top right of the area, the second right below it.
    EXPECT_EQ(windowPin(a)->panelFrame().origin(), (Point{1032, 635}));
    EXPECT_EQ(windowPin(b)->panelFrame().origin(), (Point{1032, 635 - 216 - 14}));
}

// Arranging orders window pins before region pins, whatever the order of pinning. Each step in the
// column is 230, which is 216 of panel height plus a gap of 14.
TEST_F(AppDelegateTest, ArrangingPlacesRegionPinsAfterWindowPins) {
    const WindowId a = openWindow();
    const WindowId b = openWindow({300, 300, 800, 450}, "Other");
    // The region is pinned first and takes the first spot until the arrangement.
    delegate->pinning().pinRegion(regionOf(a, {0, 0, 0.5, 0.5}));
    delegate->pinning().pin(record(a));
    delegate->pinning().pin(record(b));
    // The region pin is kept by pointer, because regionPins() is only read once the region pin has
    // been checked.
    FloatingWindowController* region = regionPins().at(0);
    ASSERT_EQ(region->panelFrame().origin(), (Point{1032, 635}));

    delegate->handleGlobalShortcut(GlobalShortcutAction::arrangePanels());
    // One column from the top right, 14 apart: both window pins, then the region pin.
    EXPECT_EQ(windowPin(a)->panelFrame().origin(), (Point{1032, 635}));
    EXPECT_EQ(windowPin(b)->panelFrame().origin(), (Point{1032, 635 - 230}));
    EXPECT_EQ(region->panelFrame().origin(), (Point{1032, 635 - 2 * 230}));
}

// After launch, a change of the placement preference rearranges the panels at once. With the value
// "下" they form a row from {24, 24}, with the second panel at 24 + 384 + 14 = 422.
TEST_F(AppDelegateTest, AChangedPlacementRearrangesOnceLaunched) {
    delegate->applicationDidFinishLaunching();
    const WindowId a = openWindow();
    const WindowId b = openWindow({300, 300, 800, 450}, "Other");
    delegate->pinning().pin(record(a));
    delegate->pinning().pin(record(b));
    (void)VindlePreferences::setMiniWindowPlacement("下");
    EXPECT_EQ(windowPin(a)->panelFrame().origin(), (Point{24, 24}));
    EXPECT_EQ(windowPin(b)->panelFrame().origin(), (Point{24 + 384 + 14, 24}));
}

// locateCursor beeps once; dismissPreviews adds no beep and pins nothing.
TEST_F(AppDelegateTest, ActionsOfLaterVersionsSaySoPlainly) {
    delegate->handleGlobalShortcut(GlobalShortcutAction::locateCursor());
    EXPECT_EQ(beeps, 1);
    delegate->handleGlobalShortcut(GlobalShortcutAction::dismissPreviews());
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(delegate->miniWindows().all().empty());
}

} // namespace
} // namespace quillet
