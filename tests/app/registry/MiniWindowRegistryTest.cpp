// The registry of mini windows over the fake desktop: the order every action over all mini
// windows walks, lookup by window id, and which entry a closing mini window takes with it.
#include "app/registry/MiniWindowRegistry.h"
#include "tests/app/miniwindow/MiniWindowTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillet {
namespace {

// Builds mini window controllers for the registry: one for a whole window, or one for a fixed
// region of a window.
class MiniWindowRegistryTest : public MiniWindowFixture {
protected:
    MiniWindowRegistry::ControllerPtr windowController(WindowId id) {
        return MiniWindowRegistry::ControllerPtr(
            new FloatingWindowController(services(), record(id)));
    }
    // A 100 by 100 region at the window's top-left on display 1. The fractions are given as they
    // stand, not computed from the frame.
    MiniWindowRegistry::ControllerPtr regionController(WindowId id) {
        const WindowRecord window = record(id);
        return MiniWindowRegistry::ControllerPtr(new FloatingWindowController(
            services(), ScreenRegion{.displayID = 1,
                                     .rect = {window.frame.x, window.frame.y, 100, 100},
                                     .sourceWindow = window,
                                     .relativeRect = Rect{0, 0, 0.125, 0.2}}));
    }

    MiniWindowRegistry registry;
};

// `low` gets half `high`'s id, so its id sorts first even though it is pinned later. The region
// pins and window pins are also added alternately.
TEST_F(MiniWindowRegistryTest, WindowPinsComeBeforeRegionPinsEachInTheOrderTheyWerePinned) {
    // Ids that do not sort the way they were pinned.
    const WindowId high = openWindow({100, 100, 800, 450}, "High");
    const WindowId low = desktop.openWindow(
        {.id = high / 2, .pid = editorPid, .frame = {200, 200, 640, 480}, .title = "Low"});
    ASSERT_LT(low, high);

    FloatingWindowController& firstRegion = registry.addRegionPin(regionController(high));
    FloatingWindowController& highPin = registry.addWindowPin(high, windowController(high));
    FloatingWindowController& secondRegion = registry.addRegionPin(regionController(low));
    FloatingWindowController& lowPin = registry.addWindowPin(low, windowController(low));

    using List = std::vector<FloatingWindowController*>;
    // Window pins come first, then region pins, each in the order they were added and not in id
    // order.
    EXPECT_EQ(registry.all(), (List{&highPin, &lowPin, &firstRegion, &secondRegion}));
    EXPECT_EQ(registry.windowPins(), (List{&highPin, &lowPin}));
    EXPECT_EQ(registry.regionPins(), (List{&firstRegion, &secondRegion}));
    EXPECT_EQ(registry.size(), 4u);
    EXPECT_EQ(registry.windowPin(low), &lowPin);
    EXPECT_EQ(registry.windowPin(high), &highPin);
    // 4711 was never pinned.
    EXPECT_EQ(registry.windowPin(4711), nullptr);

    const auto entries = registry.entries();
    ASSERT_EQ(entries.size(), 4u);
    // entries, panelFrames and panelWindows follow the same order as all(): index 1 is lowPin and
    // index 3 is the second region.
    EXPECT_EQ(entries[0].first, MiniWindowRegistry::Key(high));
    EXPECT_NE(entries[2].first, entries[3].first) << "each region pin has a key of its own";
    EXPECT_EQ(registry.panelFrames().at(1), lowPin.panelFrame());
    EXPECT_EQ(registry.panelWindows().at(3), secondRegion.panelWindowId());
}

// Two window pins share one id. Closing the older one removes only its own entry, and `newer`
// stays as that id's pin.
TEST_F(MiniWindowRegistryTest, AClosingMiniWindowTakesOnlyItsOwnEntry) {
    const WindowId id = openWindow();
    FloatingWindowController& region = registry.addRegionPin(regionController(id));
    FloatingWindowController& stale = registry.addWindowPin(id, windowController(id));
    // The same window pinned again before the first mini window's close came through.
    FloatingWindowController& newer = registry.addWindowPin(id, windowController(id));

    stale.close();
    EXPECT_EQ(registry.windowPin(id), &newer);
    // The region pin and `newer` remain.
    EXPECT_EQ(registry.size(), 2u);

    region.close();
    EXPECT_EQ(registry.all(), (std::vector<FloatingWindowController*>{&newer}));
    newer.close();
    EXPECT_TRUE(registry.empty());
}

// A copy of the list is taken before closeAll, since the registry is empty afterwards.
TEST_F(MiniWindowRegistryTest, ClosingAllEmptiesTheRegistryAndClosesEachOnce) {
    const WindowId a = openWindow();
    const WindowId b = openWindow({300, 300, 640, 480}, "Other");
    registry.addRegionPin(regionController(a));
    registry.addWindowPin(a, windowController(a));
    registry.addWindowPin(b, windowController(b));
    for (FloatingWindowController* controller : registry.all())
        controller->show();
    // Lets the shown mini windows start their capture streams.
    settle();
    const auto all = registry.all();

    registry.closeAll();
    EXPECT_TRUE(registry.empty());
    for (const FloatingWindowController* controller : all)
        EXPECT_TRUE(controller->isClosed());
    // After the close has settled, no capture stream is left running.
    settle();
    EXPECT_TRUE(desktop.capture().runningStreams().empty());
}

} // namespace
} // namespace quillet
