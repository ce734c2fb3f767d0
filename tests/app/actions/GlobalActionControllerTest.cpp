// The global actions over the mini windows of the fake desktop: close all, show or hide all,
// the temporary hide, pausing capture, arranging along the chosen edge, and locating the
// pointer.
#include "app/actions/GlobalActionController.h"
#include "app/arrangement/PanelArrangement.h"
#include "app/cursorlocator/CursorLocator.h"
#include "app/miniwindow/FloatingWindowController.h"
#include "app/miniwindow/MiniWindowPanel.h"
#include "core/preferences/VindlePreferences.h"
#include "tests/app/pinning/PinningTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillet {
namespace {

// The actions run over the mini windows that the pin controller makes.
class GlobalActionControllerTest : public PinningFixture {
protected:
    // Each beep is counted, so a test can tell an action that had nothing to act on from one that
    // did something.
    void SetUp() override {
        PinningFixture::SetUp();
        actions.beep = [this] { ++beeps; };
    }

    FloatingWindowController* windowPin(WindowId id) const { return registry.windowPin(id); }
    std::vector<FloatingWindowController*> regionPins() const { return registry.regionPins(); }

    PanelArrangement arrangement{registry};
    // Declared after arrangement, so the arrangement it is given is already constructed.
    GlobalActionController actions{registry, pins, arrangement};
};

TEST_F(GlobalActionControllerTest, ClosingAllLeavesBothRegistriesEmpty) {
    const WindowId a = openWindow();
    const WindowId b = openWindow({300, 300, 640, 480}, "Other");
    pins.pin(record(a));
    pins.pin(record(b));
    pins.pinRegion(regionOf(a, {0.25, 0.25, 0.5, 0.5}));
    settle();
    ASSERT_EQ(registry.all().size(), 3u);
    // Copied before the action, since afterwards the registry lists none of the three, and each
    // must still be checked as closed.
    const auto all = registry.all();

    actions.handle(GlobalShortcutAction::closePanels());
    EXPECT_TRUE(registry.windowPins().empty());
    EXPECT_TRUE(registry.regionPins().empty());
    for (const FloatingWindowController* controller : all)
        EXPECT_TRUE(controller->isClosed());
    // Closing all also leaves no capture stream running.
    EXPECT_TRUE(desktop.capture().runningStreams().empty());
}

// With nothing pinned the toggle creates nothing. With any mini window hidden it shows all, and
// only when all are visible does it hide all.
TEST_F(GlobalActionControllerTest, TogglePanels) {
    actions.handle(GlobalShortcutAction::togglePanels());
    EXPECT_TRUE(registry.all().empty()) << "nothing to show or hide";

    const WindowId a = openWindow();
    const WindowId b = openWindow({300, 300, 640, 480}, "Other");
    pins.pin(record(a));
    pins.pin(record(b));
    windowPin(a)->hideMiniWindow();

    actions.handle(GlobalShortcutAction::togglePanels());
    EXPECT_TRUE(visible(windowPin(a)) && visible(windowPin(b))) << "one hidden: all shown";
    actions.handle(GlobalShortcutAction::togglePanels());
    EXPECT_FALSE(visible(windowPin(a)) || visible(windowPin(b))) << "all visible: all hidden";
    settle();
    // Both window pins still have a running stream after settle(), so hiding does not stop
    // capture.
    EXPECT_EQ(desktop.capture().runningStreams().size(), 2u)
        << "hidden mini windows keep capturing";
}

// The hold hides every mini window, and its release restores the visibility each had before. The
// shown window pin and the region pin reappear, and the one hidden beforehand stays hidden. One
// pinned during the hold is shown, and one closed during it is gone from the registry.
TEST_F(GlobalActionControllerTest, TemporaryHideRestoresWhatWasThereBefore) {
    const WindowId shown = openWindow();
    const WindowId hidden = openWindow({300, 300, 640, 480}, "Hidden");
    const WindowId closing = openWindow({400, 400, 640, 480}, "Closing");
    pins.pin(record(shown));
    pins.pin(record(hidden));
    pins.pin(record(closing));
    pins.pinRegion(regionOf(shown, {0, 0, 0.5, 0.5}));
    windowPin(hidden)->hideMiniWindow();

    actions.handle(GlobalShortcutAction::temporaryHide(true));
    EXPECT_TRUE(actions.isTemporarilyHiding());
    for (const FloatingWindowController* controller : registry.all())
        EXPECT_FALSE(visible(controller));

    const WindowId during = openWindow({500, 100, 640, 480}, "During");
    pins.pin(record(during));
    // Closed while hidden, so on release there is no controller left to restore for it.
    windowPin(closing)->close();

    actions.handle(GlobalShortcutAction::temporaryHide(false));
    EXPECT_TRUE(visible(windowPin(shown)));
    EXPECT_FALSE(visible(windowPin(hidden))) << "hidden before the hold, hidden after";
    EXPECT_TRUE(visible(windowPin(during))) << "pinned during the hold";
    EXPECT_EQ(windowPin(closing), nullptr);
    EXPECT_TRUE(visible(regionPins().at(0)));
    EXPECT_FALSE(actions.isTemporarilyHiding()) << "both maps are empty again";
}

TEST_F(GlobalActionControllerTest, ToggleCapturePausesAndResumesEveryMiniWindow) {
    actions.handle(GlobalShortcutAction::toggleCapture());
    EXPECT_TRUE(actions.capturesArePaused()) << "the flag flips with no mini windows";
    actions.handle(GlobalShortcutAction::toggleCapture());
    EXPECT_FALSE(actions.capturesArePaused());

    const WindowId a = openWindow();
    pins.pin(record(a));
    pins.pinRegion(regionOf(a, {0, 0, 0.5, 0.5}));
    settle();
    // One stream for the window pin and one for the region pin of the same window.
    ASSERT_EQ(desktop.capture().runningStreams().size(), 2u);

    actions.handle(GlobalShortcutAction::toggleCapture());
    settle();
    // Pausing stops both streams.
    EXPECT_TRUE(desktop.capture().runningStreams().empty());

    // Pinned while paused: it captures like any other.
    const WindowId b = openWindow({300, 300, 640, 480}, "Other");
    pins.pin(record(b));
    settle();
    EXPECT_EQ(desktop.capture().runningStreams().size(), 1u);

    actions.handle(GlobalShortcutAction::toggleCapture());
    settle();
    // Resuming restarts the two paused streams, which with b's stream makes 3, and no controller
    // is left paused.
    EXPECT_EQ(desktop.capture().runningStreams().size(), 3u);
    for (const FloatingWindowController* controller : registry.all())
        EXPECT_FALSE(controller->isCapturePaused());
}

TEST_F(GlobalActionControllerTest, ArrangingPlacesEachMiniWindowClearOfThePreviousOnes) {
    const WindowId a = openWindow();
    const WindowId b = openWindow({300, 300, 800, 450}, "Other");
    pins.pin(record(a));
    pins.pin(record(b));
    // Both frames overlap near (500, 500), so the arrangement has to move each into a spot of its
    // own.
    windowPin(a)->setPanelFrame({500, 500, 384, 216});
    windowPin(b)->setPanelFrame({520, 520, 384, 216});

    actions.handle(GlobalShortcutAction::arrangePanels());
    // Right: the first at the top right of the area, the second right below it.
    EXPECT_EQ(windowPin(a)->panelFrame().origin(), (Point{1032, 635}));
    // The second slot is one mini window height plus the 14-point gap lower: 635 - 216 - 14 = 405.
    EXPECT_EQ(windowPin(b)->panelFrame().origin(), (Point{1032, 635 - 216 - 14}));
}

TEST_F(GlobalActionControllerTest, ArrangingPlacesRegionPinsAfterWindowPins) {
    const WindowId a = openWindow();
    const WindowId b = openWindow({300, 300, 800, 450}, "Other");
    // The region is pinned first and takes the first spot until the arrangement.
    pins.pinRegion(regionOf(a, {0, 0, 0.5, 0.5}));
    pins.pin(record(a));
    pins.pin(record(b));
    FloatingWindowController* region = regionPins().at(0);
    // Pinned first, the region pin holds the top-right spot (1032, 635) until the arrangement
    // reorders.
    ASSERT_EQ(region->panelFrame().origin(), (Point{1032, 635}));

    actions.handle(GlobalShortcutAction::arrangePanels());
    // One column from the top right, 14 apart: both window pins, then the region pin.
    EXPECT_EQ(windowPin(a)->panelFrame().origin(), (Point{1032, 635}));
    EXPECT_EQ(windowPin(b)->panelFrame().origin(), (Point{1032, 635 - 230}));
    // Window pins come before the region pin whatever the pin order, and each step down is 230, so
    // the third origin is 635 - 2 * 230 = 175.
    EXPECT_EQ(region->panelFrame().origin(), (Point{1032, 635 - 2 * 230}));
}

TEST_F(GlobalActionControllerTest, AChangedPlacementRearrangesWhileObserved) {
    // While observing, a placement change in the preferences re-arranges the mini windows by
    // itself, with no handle() call.
    arrangement.observePlacementChanges();
    const WindowId a = openWindow();
    const WindowId b = openWindow({300, 300, 800, 450}, "Other");
    pins.pin(record(a));
    pins.pin(record(b));
    (void)VindlePreferences::setMiniWindowPlacement("下");
    EXPECT_EQ(windowPin(a)->panelFrame().origin(), (Point{24, 24}));
    // The placement set here lays them out in a row from (24, 24), with the second 384 + 14 to the
    // right, at x = 422.
    EXPECT_EQ(windowPin(b)->panelFrame().origin(), (Point{24 + 384 + 14, 24}));

    // After stopObserving(), a further placement change leaves every frame where it was.
    arrangement.stopObserving();
    (void)VindlePreferences::setMiniWindowPlacement("右");
    EXPECT_EQ(windowPin(a)->panelFrame().origin(), (Point{24, 24})) << "no longer observed";
}

TEST_F(GlobalActionControllerTest, LocatingThePointerShowsARingOrBeepsWithoutOverlays) {
    // A locator over the fake platform's screens and overlay windows goes to a second controller;
    // the fixture's actions has none.
    CursorLocator locator(CursorLocatorServices{*platform.screens, *platform.overlayWindows});
    GlobalActionController withRing{registry, pins, arrangement, &locator};
    withRing.beep = [this] { ++beeps; };
    desktop.movePointer(Point{500, 400});
    withRing.handle(GlobalShortcutAction::locateCursor());
    // Exactly one ring is shown, and its top-left is 46 from the pointer on each axis.
    ASSERT_EQ(locator.rings().size(), 1u);
    // Centred on the pointer: screen-space y 400 is window-server y 500 on the 900-point-high
    // screen.
    EXPECT_EQ(locator.rings().front()->pos(), QPoint(500 - 46, 500 - 46));
    EXPECT_EQ(beeps, 0);

    // A desktop without the overlay windows has no locator.
    actions.handle(GlobalShortcutAction::locateCursor());
    // Without a locator, locating the pointer only beeps.
    EXPECT_EQ(beeps, 1);
    // No mini window shows a preview yet: nothing to dismiss, and nothing to say.
    actions.handle(GlobalShortcutAction::dismissPreviews());
    EXPECT_EQ(beeps, 1);
    // None of these actions pinned anything, so the registry is still empty.
    EXPECT_TRUE(registry.all().empty());
}

} // namespace
} // namespace quillet
