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

class AppDelegateTest : public MiniWindowFixture {
protected:
    void SetUp() override {
        MiniWindowFixture::SetUp();
        delegate = std::make_unique<AppDelegate>(platform, QStringList{});
        delegate->beep = [this] { ++beeps; };
        delegate->runAlert = [this](const AlertContent& alert) {
            alerts.push_back(alert);
            return alertChoice;
        };
    }
    void TearDown() override {
        delegate.reset();
        MiniWindowFixture::TearDown();
    }

    FloatingWindowController* windowPin(WindowId id) const {
        return delegate->miniWindows().windowPin(id);
    }
    std::vector<FloatingWindowController*> regionPins() const {
        return delegate->miniWindows().regionPins();
    }
    static bool visible(const FloatingWindowController* controller) {
        return controller->panel().isVisible();
    }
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
    std::vector<AlertContent> alerts;
    int alertChoice = 1;
};

TEST_F(AppDelegateTest, PinningAWindowTwiceGivesOneMiniWindowAndFrontsItAgain) {
    (void)VindlePreferences::setFocusModeEnabled(true);
    const WindowId id = openWindow();
    delegate->pin(record(id));
    FloatingWindowController* first = windowPin(id);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(visible(first));
    first->hideMiniWindow();
    first->openOriginal(); // cancels the scheduled minimise

    delegate->pin(record(id));
    EXPECT_EQ(delegate->miniWindows().windowPins().size(), 1u);
    EXPECT_EQ(windowPin(id), first);
    EXPECT_TRUE(visible(first));
    EXPECT_TRUE(first->hasPendingFocusMinimize()) << "focus mode is applied again";
}

TEST_F(AppDelegateTest, TwoLookupsOfOneWindowInFlightMakeOneMiniWindow) {
    const WindowId id = openWindow();
    delegate->pinWindow(id);
    delegate->pinWindow(id);
    ASSERT_TRUE(drain(worker));
    ASSERT_TRUE(waitUntil([&] { return windowPin(id) != nullptr; }));
    settle();
    EXPECT_EQ(delegate->miniWindows().windowPins().size(), 1u);
    EXPECT_EQ(desktop.capture().runningStreams().size(), 1u);
    EXPECT_EQ(beeps, 0);
}

TEST_F(AppDelegateTest, LookupFailuresBeepAndAVanishedWindowIsIgnored) {
    delegate->pinWindow(4711);
    QTest::qWait(50);
    settle();
    EXPECT_EQ(beeps, 0) << "a window that is gone is not an error";
    EXPECT_TRUE(delegate->miniWindows().all().empty());

    const WindowId id = openWindow();
    desktop.failCalls(FakeCall::windowServerShareableWindow,
                      Error{ErrorCode::unavailable, "no list"});
    delegate->pinWindow(id);
    ASSERT_TRUE(waitUntil([&] { return beeps == 1; }));
    EXPECT_TRUE(delegate->miniWindows().all().empty());
}

TEST_F(AppDelegateTest, TwoRegionsOfOneWindowAreTwoMiniWindows) {
    const WindowId id = openWindow();
    delegate->pinRegion(regionOf(id, {0, 0, 0.5, 0.5}));
    delegate->pinRegion(regionOf(id, {0, 0, 0.5, 0.5}));
    auto regions = regionPins();
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_FALSE(regions[0]->panelFrame().intersects(regions[1]->panelFrame()))
        << "the second is placed clear of the first";
    regions[0]->close();
    EXPECT_EQ(regionPins(), (std::vector<FloatingWindowController*>{regions[1]}));
}

TEST_F(AppDelegateTest, ClosingAllLeavesBothRegistriesEmpty) {
    const WindowId a = openWindow();
    const WindowId b = openWindow({300, 300, 640, 480}, "Other");
    delegate->pin(record(a));
    delegate->pin(record(b));
    delegate->pinRegion(regionOf(a, {0.25, 0.25, 0.5, 0.5}));
    settle();
    ASSERT_EQ(delegate->miniWindows().all().size(), 3u);
    const auto all = delegate->miniWindows().all();

    delegate->handleGlobalShortcut(GlobalShortcutAction::closePanels());
    EXPECT_TRUE(delegate->miniWindows().windowPins().empty());
    EXPECT_TRUE(delegate->miniWindows().regionPins().empty());
    for (const FloatingWindowController* controller : all)
        EXPECT_TRUE(controller->isClosed());
    EXPECT_TRUE(desktop.capture().runningStreams().empty());
}

TEST_F(AppDelegateTest, ADestroyedSourceLeavesItsRegistry) {
    const WindowId id = openWindow();
    delegate->pin(record(id));
    settle();
    ASSERT_TRUE(drain(worker));
    desktop.destroyWindow(id);
    settle();
    EXPECT_EQ(windowPin(id), nullptr);
}

TEST_F(AppDelegateTest, TogglePanels) {
    delegate->handleGlobalShortcut(GlobalShortcutAction::togglePanels());
    EXPECT_TRUE(delegate->miniWindows().all().empty()) << "nothing to show or hide";

    const WindowId a = openWindow();
    const WindowId b = openWindow({300, 300, 640, 480}, "Other");
    delegate->pin(record(a));
    delegate->pin(record(b));
    windowPin(a)->hideMiniWindow();

    delegate->handleGlobalShortcut(GlobalShortcutAction::togglePanels());
    EXPECT_TRUE(visible(windowPin(a)) && visible(windowPin(b))) << "one hidden: all shown";
    delegate->handleGlobalShortcut(GlobalShortcutAction::togglePanels());
    EXPECT_FALSE(visible(windowPin(a)) || visible(windowPin(b))) << "all visible: all hidden";
    settle();
    EXPECT_EQ(desktop.capture().runningStreams().size(), 2u)
        << "hidden mini windows keep capturing";
}

TEST_F(AppDelegateTest, TemporaryHideRestoresWhatWasThereBefore) {
    const WindowId shown = openWindow();
    const WindowId hidden = openWindow({300, 300, 640, 480}, "Hidden");
    const WindowId closing = openWindow({400, 400, 640, 480}, "Closing");
    delegate->pin(record(shown));
    delegate->pin(record(hidden));
    delegate->pin(record(closing));
    delegate->pinRegion(regionOf(shown, {0, 0, 0.5, 0.5}));
    windowPin(hidden)->hideMiniWindow();

    delegate->handleGlobalShortcut(GlobalShortcutAction::temporaryHide(true));
    EXPECT_TRUE(delegate->isTemporarilyHiding());
    for (const FloatingWindowController* controller : delegate->miniWindows().all())
        EXPECT_FALSE(visible(controller));

    const WindowId during = openWindow({500, 100, 640, 480}, "During");
    delegate->pin(record(during));
    windowPin(closing)->close();

    delegate->handleGlobalShortcut(GlobalShortcutAction::temporaryHide(false));
    EXPECT_TRUE(visible(windowPin(shown)));
    EXPECT_FALSE(visible(windowPin(hidden))) << "hidden before the hold, hidden after";
    EXPECT_TRUE(visible(windowPin(during))) << "pinned during the hold";
    EXPECT_EQ(windowPin(closing), nullptr);
    EXPECT_TRUE(visible(regionPins().at(0)));
    EXPECT_FALSE(delegate->isTemporarilyHiding()) << "both maps are empty again";
}

TEST_F(AppDelegateTest, ToggleCapturePausesAndResumesEveryMiniWindow) {
    delegate->handleGlobalShortcut(GlobalShortcutAction::toggleCapture());
    EXPECT_TRUE(delegate->capturesArePaused()) << "the flag flips with no mini windows";
    delegate->handleGlobalShortcut(GlobalShortcutAction::toggleCapture());
    EXPECT_FALSE(delegate->capturesArePaused());

    const WindowId a = openWindow();
    delegate->pin(record(a));
    delegate->pinRegion(regionOf(a, {0, 0, 0.5, 0.5}));
    settle();
    ASSERT_EQ(desktop.capture().runningStreams().size(), 2u);

    delegate->handleGlobalShortcut(GlobalShortcutAction::toggleCapture());
    settle();
    EXPECT_TRUE(desktop.capture().runningStreams().empty());

    // Pinned while paused: it captures like any other.
    const WindowId b = openWindow({300, 300, 640, 480}, "Other");
    delegate->pin(record(b));
    settle();
    EXPECT_EQ(desktop.capture().runningStreams().size(), 1u);

    delegate->handleGlobalShortcut(GlobalShortcutAction::toggleCapture());
    settle();
    EXPECT_EQ(desktop.capture().runningStreams().size(), 3u);
    for (const FloatingWindowController* controller : delegate->miniWindows().all())
        EXPECT_FALSE(controller->isCapturePaused());
}

TEST_F(AppDelegateTest, ArrangingPlacesEachMiniWindowClearOfThePreviousOnes) {
    const WindowId a = openWindow();
    const WindowId b = openWindow({300, 300, 800, 450}, "Other");
    delegate->pin(record(a));
    delegate->pin(record(b));
    windowPin(a)->setPanelFrame({500, 500, 384, 216});
    windowPin(b)->setPanelFrame({520, 520, 384, 216});

    delegate->handleGlobalShortcut(GlobalShortcutAction::arrangePanels());
    // Right: the first at the top right of the area, the second right below it.
    EXPECT_EQ(windowPin(a)->panelFrame().origin(), (Point{1032, 635}));
    EXPECT_EQ(windowPin(b)->panelFrame().origin(), (Point{1032, 635 - 216 - 14}));
}

TEST_F(AppDelegateTest, ArrangingPlacesRegionPinsAfterWindowPins) {
    const WindowId a = openWindow();
    const WindowId b = openWindow({300, 300, 800, 450}, "Other");
    // The region is pinned first and takes the first spot until the arrangement.
    delegate->pinRegion(regionOf(a, {0, 0, 0.5, 0.5}));
    delegate->pin(record(a));
    delegate->pin(record(b));
    FloatingWindowController* region = regionPins().at(0);
    ASSERT_EQ(region->panelFrame().origin(), (Point{1032, 635}));

    delegate->handleGlobalShortcut(GlobalShortcutAction::arrangePanels());
    // One column from the top right, 14 apart: both window pins, then the region pin.
    EXPECT_EQ(windowPin(a)->panelFrame().origin(), (Point{1032, 635}));
    EXPECT_EQ(windowPin(b)->panelFrame().origin(), (Point{1032, 635 - 230}));
    EXPECT_EQ(region->panelFrame().origin(), (Point{1032, 635 - 2 * 230}));
}

TEST_F(AppDelegateTest, AChangedPlacementRearrangesOnceLaunched) {
    delegate->applicationDidFinishLaunching();
    const WindowId a = openWindow();
    const WindowId b = openWindow({300, 300, 800, 450}, "Other");
    delegate->pin(record(a));
    delegate->pin(record(b));
    (void)VindlePreferences::setMiniWindowPlacement("下");
    EXPECT_EQ(windowPin(a)->panelFrame().origin(), (Point{24, 24}));
    EXPECT_EQ(windowPin(b)->panelFrame().origin(), (Point{24 + 384 + 14, 24}));
}

TEST_F(AppDelegateTest, WithoutCapturePinningShowsTheHelpAndPinsNothing) {
    desktop.refuseScreenCapture({MissingCapability::xExtension, "Composite"});
    openWindow();

    alertChoice = 1; // later
    delegate->handleGlobalShortcut(GlobalShortcutAction::pinFrontmost());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, L10n::text(message("Quillet 无法捕获窗口")));
    EXPECT_EQ(alerts[0].buttons,
              (QStringList{L10n::text(message("查看详情")), L10n::text(message("稍后"))}));
    QTest::qWait(20);
    EXPECT_TRUE(delegate->miniWindows().all().empty());

    // The first button explains what the X server is missing; nothing is opened.
    alertChoice = 0;
    delegate->handleGlobalShortcut(GlobalShortcutAction::pinRegion());
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_TRUE(alerts[2].informativeText.contains(
        L10n::text(message("X 服务器未提供 %@ 扩展，无法捕获窗口画面。", "Composite"))));
    EXPECT_EQ(desktop.callCount("workspace.openUrl"), 0u);
    EXPECT_TRUE(delegate->miniWindows().all().empty());
    EXPECT_EQ(beeps, 0);
}

TEST_F(AppDelegateTest, PinFrontmostPinsTheActiveWindowOrBeeps) {
    delegate->handleGlobalShortcut(GlobalShortcutAction::pinFrontmost());
    EXPECT_EQ(beeps, 1) << "no window in front";

    const WindowId id = openWindow();
    delegate->handleGlobalShortcut(GlobalShortcutAction::pinFrontmost());
    ASSERT_TRUE(waitUntil([&] { return windowPin(id) != nullptr; }));
    EXPECT_EQ(beeps, 1);
}

TEST_F(AppDelegateTest, ActionsOfLaterVersionsSaySoPlainly) {
    delegate->handleGlobalShortcut(GlobalShortcutAction::pinRegion());
    EXPECT_EQ(beeps, 1) << "region selection is not there yet";
    delegate->handleGlobalShortcut(GlobalShortcutAction::locateCursor());
    EXPECT_EQ(beeps, 2);
    delegate->handleGlobalShortcut(GlobalShortcutAction::dismissPreviews());
    EXPECT_EQ(beeps, 2);
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(delegate->miniWindows().all().empty());
}

} // namespace
} // namespace quillet
