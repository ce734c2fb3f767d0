// Remembered pins over the fake desktop, through the whole application: what comes back at
// start (sources present, absent and then appearing, two matches, our own windows, a lost
// screen) and the three saving rules (quit, a pin the user closes, a source that goes away).
#include "app/pinmemory/PinMemoryController.h"
#include "app/miniwindow/FloatingWindowController.h"
#include "app/miniwindow/MiniWindowPanel.h"
#include "app/miniwindow/MiniWindowView.h"
#include "app/miniwindow/ToolbarButton.h"
#include "app/miniwindow/ToolbarMenus.h"
#include "app/pinmemory/WaitingPinController.h"
#include "app/pinmemory/WaitingPinView.h"
#include "app/registry/MiniWindowRegistry.h"
#include "core/preferences/VindlePreferences.h"
#include "platform/fake/FakePinsStateStore.h"
#include "tests/app/shell/AppDelegateFixture.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

class PinMemoryControllerTest : public AppDelegateFixture {
protected:
    void SetUp() override {
        AppDelegateFixture::SetUp();
        auto made = std::make_unique<FakePinsStateStore>();
        store = made.get();
        platform.pinsState = std::move(made);
    }

    // Opens a window whose instance and class names match what terminalPin saves, so a saved pin
    // and a window match by title alone. The pid defaults to editorPid, so every window opened
    // here belongs to one process unless a test passes another.
    WindowId openTerminal(std::string title, Rect frame = {100, 100, 640, 400},
                          ProcessId pid = editorPid) {
        return desktop.openWindow({.pid = pid,
                                   .frame = frame,
                                   .title = std::move(title),
                                   .instanceName = "xterm",
                                   .className = "XTerm"});
    }

    // Builds a saved pin whose rule matches on instance name, class name and title, with desktop
    // file id and role left empty. Scale follows the panel width over 320, so a 480 wide panel
    // saves 1.5. Without a crop the pin comes back as a whole-window pin; with one it comes back
    // as a region pin.
    static SavedPin terminalPin(std::string title, Rect panel, std::optional<Rect> crop = {},
                                int frameRate = 12, double opacity = 0.6) {
        const WindowIdentity identity{.desktopFileId = "",
                                      .instanceName = "xterm",
                                      .className = "XTerm",
                                      .role = "",
                                      .title = std::move(title)};
        return {SavedWindowSource{PinIdentityRule::from(identity), crop},
                SavedMiniWindow{.frame = panel,
                                .scale = panel.width / 320,
                                .frameRate = frameRate,
                                .opacity = opacity}};
    }

    // The store must accept the list, or the test stops here before launching.
    void save(const std::vector<SavedPin>& pins) { ASSERT_TRUE(store->save(pins)); }

    // Launches and waits until the saved pins have been placed.
    void launchAndRestore() {
        // Restoring runs after launch returns, so the test polls until the pin memory reports it
        // is no longer restoring.
        launch();
        ASSERT_TRUE(waitUntil([this] { return !delegate->pinMemory()->isRestoring(); }));
    }

    const MiniWindowRegistry& registry() { return delegate->miniWindows(); }

    // Keeps only the controllers from the registry's waiting pins, in the registry's own order.
    std::vector<WaitingPinController*> waitingPins() {
        std::vector<WaitingPinController*> pins;
        for (const auto& [key, pin] : registry().waitingPins())
            pins.push_back(pin);
        return pins;
    }

    // Lets the coalesced write happen.
    bool waitForSaves(int count) {
        // Uses at least rather than equal, so that a write the test did not count still ends the
        // wait.
        return waitUntil([&] { return store->saveCount() >= count; });
    }

    // Finds the mini window's close button by its glyph among all toolbar buttons of the view.
    static ToolbarButton* closeButtonOf(const QWidget& view) {
        for (ToolbarButton* button : view.findChildren<ToolbarButton*>())
            if (button->glyph() == ToolbarButton::Glyph::close)
                return button;
        ADD_FAILURE() << "no close button";
        return nullptr;
    }

    FakePinsStateStore* store = nullptr;
};

// Two sources are already open, so both saved pins come back live and no pin is left waiting.
TEST_F(PinMemoryControllerTest, PinsWhoseSourcesAreOpenComeBackAsTheyWere) {
    const WindowId build = openTerminal("build");
    const WindowId log = openTerminal("log", {200, 150, 800, 500});
    const Rect crop{0.25, 0.5, 0.5, 0.25};
    save({terminalPin("build", {40, 60, 480, 300}),
          terminalPin("log", {600, 400, 200, 100}, crop, 5, 0.8)});
    // Focus mode would minimise a new pin's source; a restored one leaves it alone.
    ASSERT_TRUE(VindlePreferences::setFocusModeEnabled(true));

    launchAndRestore();

    FloatingWindowController* whole = registry().windowPin(build);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->panelFrame(), (Rect{40, 60, 480, 300}));
    EXPECT_EQ(whole->currentFrameRate(), 12);
    EXPECT_DOUBLE_EQ(whole->currentOpacity(), 0.6);
    EXPECT_TRUE(whole->panel().isVisible());

    const auto regions = registry().regionPins();
    ASSERT_EQ(regions.size(), 1u);
    ASSERT_TRUE(regions[0]->region->sourceWindow);
    EXPECT_EQ(regions[0]->region->sourceWindow->id, log);
    EXPECT_EQ(regions[0]->region->relativeRect, crop);
    // The crop is relative to the log window {200, 150, 800, 500}: x is 200 + 0.25 × 800 = 400, y
    // is 150 + 0.5 × 500 = 400, and the size is 0.5 × 800 by 0.25 × 500, which gives {400, 400,
    // 400, 125}.
    EXPECT_EQ(regions[0]->region->rect, (Rect{400, 400, 400, 125}));
    EXPECT_EQ(regions[0]->panelFrame(), (Rect{600, 400, 200, 100}));
    EXPECT_EQ(regions[0]->currentFrameRate(), 5);

    // The wait leaves time for any focus-mode minimise to fire before the sources are checked.
    QTest::qWait(500);
    EXPECT_FALSE(desktop.window(build)->isMinimized);
    EXPECT_FALSE(desktop.window(log)->isMinimized);
    EXPECT_TRUE(waitingPins().empty());
}

TEST_F(PinMemoryControllerTest, APinWithoutItsWindowWaitsAndReattachesWhenTheWindowOpens) {
    save({terminalPin("build", {40, 60, 480, 300})});
    launchAndRestore();

    // The registry holds no live pin at this point; the waiting pin is kept apart from the live
    // ones but still counts among the panel frames.
    EXPECT_TRUE(registry().empty());
    auto waiting = waitingPins();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_TRUE(waiting[0]->panel().isVisible());
    EXPECT_EQ(waiting[0]->panelFrame(), (Rect{40, 60, 480, 300}));
    EXPECT_EQ(waiting[0]->view().applicationName(), "XTerm");
    EXPECT_EQ(waiting[0]->view().stateText(), "Waiting for its window");
    EXPECT_EQ(registry().panelFrames().size(), 1u) << "arranged with the others";

    // Moved while it waits: the live mini window comes where the user put it.
    waiting[0]->setPanelFrame({300, 200, 480, 300});
    // Another application's window is no match.
    desktop.openWindow({.pid = editorPid,
                        .frame = {0, 0, 300, 200},
                        .title = "build",
                        .instanceName = "editor",
                        .className = "Editor"});
    // The editor window has the same title but another class, so after this wait the pin must
    // still be waiting.
    QTest::qWait(200);
    EXPECT_EQ(waitingPins().size(), 1u);

    const WindowId build = openTerminal("build");
    ASSERT_TRUE(waitUntil([&] { return registry().windowPin(build) != nullptr; }));
    EXPECT_TRUE(waitingPins().empty());
    FloatingWindowController* live = registry().windowPin(build);
    // The live pin takes the frame the waiting pin was moved to, not the saved one.
    EXPECT_EQ(live->panelFrame(), (Rect{300, 200, 480, 300}));
    EXPECT_EQ(live->currentFrameRate(), 12);
    EXPECT_TRUE(live->panel().isVisible());
}

// The window opened later is the more recently active one, and only it gets the pin.
TEST_F(PinMemoryControllerTest, OfTwoMatchingWindowsTheMostRecentlyActiveIsPinnedOnce) {
    const WindowId older = openTerminal("build");
    const WindowId newer = openTerminal("build");
    save({terminalPin("build", {40, 60, 480, 300})});
    launchAndRestore();

    EXPECT_NE(registry().windowPin(newer), nullptr);
    EXPECT_EQ(registry().windowPin(older), nullptr);
    EXPECT_EQ(registry().size(), 1u);
    EXPECT_TRUE(waitingPins().empty());
}

TEST_F(PinMemoryControllerTest, AWindowOfQuilletsOwnIsNeverPinned) {
    // Marks pid 4242 as Quillet's own process, so the matching terminal opened under that pid is
    // skipped and the pin stays waiting.
    desktop.launchApplication({4242, "Quillet", "quillet", {}});
    desktop.setOwnProcessId(4242);
    openTerminal("build", {100, 100, 640, 400}, 4242);
    save({terminalPin("build", {40, 60, 480, 300})});
    launchAndRestore();

    EXPECT_TRUE(registry().empty());
    EXPECT_EQ(waitingPins().size(), 1u);
}

TEST_F(PinMemoryControllerTest, APinOnAScreenThatIsGoneComesBackOnTheFirstScreen) {
    const WindowId build = openTerminal("build");
    const Screen first = desktop.screens().front();
    // Places the saved panel 500 points past the right edge of the first screen, on no screen at
    // all.
    save({terminalPin("build", {first.frame.maxX() + 500, 60, 480, 300})});
    launchAndRestore();

    FloatingWindowController* pin = registry().windowPin(build);
    ASSERT_NE(pin, nullptr);
    // Only the position is moved onto the first screen; the size stays as saved.
    EXPECT_TRUE(pin->panelFrame().intersects(first.visibleFrame));
    EXPECT_EQ(pin->panelFrame().size(), (Size{480, 300}));
}

TEST_F(PinMemoryControllerTest, TurnedOffNothingComesBackAndTheListStaysUntilAChange) {
    openTerminal("build");
    save({terminalPin("build", {40, 60, 480, 300})});
    ASSERT_TRUE(VindlePreferences::setRestorePinsAtStart(false));
    launch();
    // Restoring is off, so there is no restore to wait for; a short fixed wait stands in.
    QTest::qWait(100);

    EXPECT_TRUE(registry().empty());
    EXPECT_TRUE(waitingPins().empty());
    // The launch did not overwrite the saved list.
    EXPECT_EQ(store->savedPins().size(), 1u);
}

TEST_F(PinMemoryControllerTest, QuittingSavesTheOpenPinsAndTheShutdownDoesNotEmptyTheList) {
    const WindowId build = openTerminal("build");
    save({terminalPin("build", {40, 60, 480, 300}), terminalPin("gone", {600, 60, 200, 120})});
    launchAndRestore();
    ASSERT_NE(registry().windowPin(build), nullptr);
    registry().windowPin(build)->setPanelFrame({50, 70, 480, 300});
    // Counts saves now, so the quit can be shown to add exactly one write.
    const int savesBefore = store->saveCount();

    // Before the coalesced write: the quit writes at once, with every mini window still open.
    delegate->applicationWillTerminate();

    // The write happens inside the terminate call itself, without waiting for the save delay.
    EXPECT_EQ(store->saveCount(), savesBefore + 1);
    const auto saved = store->savedPins();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].miniWindow.frame, (Rect{50, 70, 480, 300}));
    EXPECT_EQ(std::get<SavedWindowSource>(saved[1].source).rule.window.title, "gone")
        << "a pin still waiting is remembered too";
    // Destroying the delegate closes every mini window. Waiting past the save delay shows that
    // those closes did not write a shorter list.
    delegate.reset();
    QTest::qWait(PinMemoryController::saveDelay.count() + 100);
    EXPECT_EQ(store->savedPins().size(), 2u) << "closing at shutdown wrote nothing";
}

TEST_F(PinMemoryControllerTest, PinsTheUserClosesAreForgotten) {
    const WindowId build = openTerminal("build");
    const WindowId log = openTerminal("log");
    save({terminalPin("build", {40, 60, 480, 300}), terminalPin("log", {600, 60, 200, 120}),
          terminalPin("gone", {40, 400, 200, 120})});
    // Two sources are open and one is not, so two live pins and one waiting pin come back.
    launchAndRestore();
    ASSERT_EQ(registry().size(), 2u);

    // The close button of one mini window, then of the waiting one.
    closeButtonOf(registry().windowPin(build)->view())->click();
    ASSERT_EQ(waitingPins().size(), 1u);
    closeButtonOf(waitingPins()[0]->view())->click();
    // The saves are coalesced, so the test polls until only the log pin remains in the list.
    ASSERT_TRUE(waitUntil([&] { return store->savedPins().size() == 1; }));
    EXPECT_EQ(std::get<SavedWindowSource>(store->savedPins()[0].source).rule.window.title, "log");

    // Closing all forgets the rest.
    delegate->handleGlobalShortcut({.kind = GlobalShortcutAction::Kind::closePanels});
    // Lets the queued close events run before polling for the emptied list.
    QCoreApplication::processEvents();
    ASSERT_TRUE(waitUntil([&] { return store->savedPins().empty(); }));
    EXPECT_EQ(registry().windowPin(log), nullptr);
    // A text present but empty of pins means an empty list was written, unlike after forget below.
    ASSERT_TRUE(store->text()) << "an empty list, not a missing file";
}

TEST_F(PinMemoryControllerTest, APinWhoseSourceGoesAwayIsForgotten) {
    const WindowId build = openTerminal("build");
    openTerminal("log");
    // Nothing was saved, so the restore comes back with no pins.
    launchAndRestore();
    ASSERT_TRUE(delegate->miniWindows().empty());
    delegate->pinWindow(build);
    ASSERT_TRUE(waitUntil([&] { return registry().windowPin(build) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return store->savedPins().size() == 1; }));

    desktop.destroyWindow(build);
    // Polls the source at once, so the pin notices its window is gone without waiting for its own
    // timer.
    registry().windowPin(build)->pollSourceGeometry();
    ASSERT_TRUE(waitUntil([&] { return registry().windowPin(build) == nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return store->savedPins().empty(); }));
}

TEST_F(PinMemoryControllerTest, ChangesAreWrittenOnceTheyStopNotOncePerChange) {
    const WindowId build = openTerminal("build");
    save({terminalPin("build", {40, 60, 480, 300})});
    launchAndRestore();
    // The restore's own write is awaited and the delay let pass, so the count below holds only
    // later changes.
    ASSERT_TRUE(waitForSaves(1));
    QTest::qWait(PinMemoryController::saveDelay.count() + 100);
    const int before = store->saveCount();

    FloatingWindowController* pin = registry().windowPin(build);
    for (int step = 0; step < 40; ++step)
        pin->setPanelFrame({40.0 + step, 60, 480, 300});
    pin->menus().applyOpacity(0.9);
    ASSERT_TRUE(waitForSaves(before + 1));
    QTest::qWait(PinMemoryController::saveDelay.count() + 100);

    // Forty moves and an opacity change made within one delay give a single write.
    EXPECT_EQ(store->saveCount(), before + 1);
    const auto saved = store->savedPins();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].miniWindow.frame, (Rect{79, 60, 480, 300}));
    EXPECT_DOUBLE_EQ(saved[0].miniWindow.opacity, 0.9);
}

TEST_F(PinMemoryControllerTest, ForgettingClearsTheListAndClosesTheWaitingPins) {
    const WindowId build = openTerminal("build");
    save({terminalPin("build", {40, 60, 480, 300}), terminalPin("gone", {600, 60, 200, 120})});
    launchAndRestore();
    ASSERT_EQ(waitingPins().size(), 1u);

    // Forgetting removes the stored text, unlike closing every pin, which writes an empty list.
    ASSERT_TRUE(delegate->pinMemory()->forget());

    EXPECT_FALSE(store->text());
    EXPECT_TRUE(waitingPins().empty());
    EXPECT_NE(registry().windowPin(build), nullptr) << "open mini windows stay open";
    const auto listing = delegate->pinMemory()->listing();
    ASSERT_EQ(listing.size(), 1u);
    // The listing shows only the pin still open, as a live window pin.
    EXPECT_EQ(listing[0], (PinReportLine{"live", "window", "Editor", "build"}));
}

} // namespace
} // namespace quillet
