// The windows that float over everything, as the running application wires them: the pin
// button follows its setting (at launch, and from `quillet defaults`) and pins what it is
// clicked on; the pin-region action runs the selection and pins what it frames, seeing
// through or painting a snapshot as the availability report says a compositing manager runs
// or not; the locate-cursor action shows the ring; shutdown gives the pointer and the keyboard
// back.
#include "app/cli/CommandDispatcher.h"
#include "app/miniwindow/MiniWindowPanel.h"
#include "app/shell/AppDelegate.h"
#include "core/preferences/VindlePreferences.h"
#include "tests/app/shell/AppDelegateFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillet {
namespace {

// The fake screen is 1440 x 900: P = 900.
constexpr double primaryMaxY = 900;

class AppDelegateOverlayTest : public AppDelegateFixture {
protected:
    // `quillet defaults ...` as the running instance receives it.
    static int defaults(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "defaults");
        CommandDispatcher dispatcher(CommandDispatcher::Target{});
        int status = -1;
        dispatcher.dispatch(arguments, [&](const CommandReply& reply) { status = reply.status; });
        return status;
    }
    bool buttonRuns() const { return delegate->hoverTrigger()->isRunning(); }

    // The pointer at a window-server position.
    void pointAt(Point p) { desktop.movePointer(Point{p.x, primaryMaxY - p.y}); }
    // Mouse events at window-server positions, as the grab delivers them to the overlay.
    void send(QEvent::Type type, Point at, Qt::MouseButton button, Qt::MouseButtons held) {
        SelectionOverlay* overlay = delegate->regionSelection()->overlay();
        ASSERT_NE(overlay, nullptr);
        const QPointF local(at.x - overlay->bounds().x, at.y - overlay->bounds().y);
        QMouseEvent event(type, local, QPointF(at.x, at.y), button, held, Qt::NoModifier);
        QApplication::sendEvent(overlay, &event);
    }
    void drag(Point from, Point to) {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    // The region selection's overlay once the catalog has answered.
    SelectionOverlay* selectionOverlay() {
        RegionSelectionController* selection = delegate->regionSelection();
        if (!waitUntil([&] { return selection->overlay() != nullptr; }))
            return nullptr;
        return selection->overlay();
    }
    void setCompositor(bool running) {
        desktop.setAvailability(AvailabilityReport::of(
            {allPlatformServices.begin(), allPlatformServices.end()}, {}, running));
    }
};

TEST_F(AppDelegateOverlayTest, ThePinButtonFollowsItsSettingAtLaunchAndFromTheCommandLine) {
    ASSERT_TRUE(VindlePreferences::setHoverTriggerEnabled(false));
    launch();
    ASSERT_NE(delegate->hoverTrigger(), nullptr);
    EXPECT_FALSE(buttonRuns()) << "switched off before the launch";

    EXPECT_EQ(defaults({"delete", "hoverTriggerEnabled"}), ExitStatus::success);
    EXPECT_TRUE(buttonRuns()) << "the default, on, applies again";
    EXPECT_TRUE(delegate->hoverTrigger()->isEnabled());
    EXPECT_EQ(defaults({"write", "hoverTriggerEnabled", "-bool", "false"}), ExitStatus::success);
    EXPECT_FALSE(buttonRuns());
    EXPECT_FALSE(delegate->hoverTrigger()->isEnabled()) << "a tick already due does nothing";
    EXPECT_EQ(defaults({"write", "hoverTriggerEnabled", "true"}), ExitStatus::success);
    EXPECT_TRUE(buttonRuns());

    // A window's switch calls the delegate directly and leaves the setting to the window.
    delegate->onHoverSettingChanged(false);
    EXPECT_FALSE(buttonRuns());
    EXPECT_TRUE(VindlePreferences::hoverTriggerEnabled());
    delegate->onHoverSettingChanged(true);
    EXPECT_TRUE(buttonRuns());

    delegate->applicationWillTerminate();
    EXPECT_FALSE(buttonRuns()) << "stopped at shutdown";
    EXPECT_EQ(defaults({"write", "hoverTriggerEnabled", "-bool", "true"}), ExitStatus::success);
    EXPECT_FALSE(buttonRuns()) << "a change after shutdown starts nothing";
}

TEST_F(AppDelegateOverlayTest, ThePinButtonPinsTheWindowItIsClickedOn) {
    launch();
    ASSERT_TRUE(buttonRuns()) << "on by default";
    // A decorated window; its client area's corner area spans x 820..900, y 122..170.
    const WindowId window = desktop.openWindow(
        {.pid = editorPid, .frame = {100, 100, 800, 450}, .title = "Notes", .titleBarHeight = 22});
    pointAt({898, 125});
    TriggerPanel& button = delegate->hoverTrigger()->panel();
    ASSERT_TRUE(waitUntil([&] { return button.isVisible(); })) << "no button after the dwell";

    const QPointF centre = button.buttonGeometry().center() - QPointF(button.view().pos());
    QTest::mouseClick(&button.view(), Qt::LeftButton, {}, centre.toPoint());
    ASSERT_TRUE(waitUntil([&] { return delegate->miniWindows().windowPin(window) != nullptr; }))
        << "the click pinned nothing";
    settle();
    EXPECT_TRUE(delegate->miniWindows().windowPin(window)->panel().isVisible());
    EXPECT_EQ(delegate->miniWindows().size(), 1u);
}

TEST_F(AppDelegateOverlayTest, PinRegionPinsTheFramedPartOfAWindow) {
    launch();
    const WindowId window = openWindow({100, 100, 800, 450});
    pointAt({500, 300});
    delegate->handleGlobalShortcut(GlobalShortcutAction::pinRegion());
    SelectionOverlay* overlay = selectionOverlay();
    ASSERT_NE(overlay, nullptr) << "no selection overlay";
    EXPECT_EQ(desktop.overlays().inputGrab(), WindowId(overlay->winId()));
    // With a compositing manager the live desktop shows through.
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(desktop.callCount("overlayWindows.screenSnapshot"), 0u);

    drag({150, 160}, {550, 385});
    ASSERT_TRUE(waitUntil([&] { return delegate->miniWindows().regionPins().size() == 1; }));
    EXPECT_FALSE(delegate->regionSelection()->isRunning());
    EXPECT_EQ(desktop.overlays().inputGrab(), std::nullopt) << "the grab was not given back";
    const auto& region = delegate->miniWindows().regionPins().front()->region;
    ASSERT_TRUE(region && region->sourceWindow && region->relativeRect);
    EXPECT_EQ(region->sourceWindow->id, window);
    EXPECT_EQ(region->rect, (Rect{150, 160, 400, 225}));
    EXPECT_EQ(*region->relativeRect, (Rect{50.0 / 800, 60.0 / 450, 0.5, 0.5}));
    EXPECT_EQ(delegate->miniWindows().windowPins().size(), 0u);
}

TEST_F(AppDelegateOverlayTest, TheOverlaysFollowTheCompositingManagerOfTheAvailabilityReport) {
    launch();
    openWindow();
    setCompositor(false);
    delegate->handleGlobalShortcut(GlobalShortcutAction::pinRegion());
    SelectionOverlay* overlay = selectionOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->testAttribute(Qt::WA_TranslucentBackground))
        << "without a compositing manager a see-through overlay would show black";
    EXPECT_EQ(desktop.callCount("overlayWindows.screenSnapshot"), 1u);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(overlay, &escape);
    EXPECT_FALSE(delegate->regionSelection()->isRunning());
    EXPECT_TRUE(delegate->miniWindows().empty()) << "Escape pins nothing";

    // A compositing manager starts: the next selection sees through, without a snapshot.
    setCompositor(true);
    delegate->handleGlobalShortcut(GlobalShortcutAction::pinRegion());
    overlay = selectionOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(desktop.callCount("overlayWindows.screenSnapshot"), 1u);
}

TEST_F(AppDelegateOverlayTest, LocateCursorShowsTheRingAroundThePointer) {
    launch();
    pointAt({700, 300});
    delegate->handleGlobalShortcut(GlobalShortcutAction::locateCursor());
    const auto rings = delegate->cursorLocator()->rings();
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings.front()->geometry(), QRect(700 - 46, 300 - 46, 92, 92));
    EXPECT_TRUE(rings.front()->isVisible());
    EXPECT_EQ(desktop.overlays().inputArea(WindowId(rings.front()->winId())), std::vector<Rect>{})
        << "the ring takes no input";
}

TEST_F(AppDelegateOverlayTest, ShutdownEndsARunningSelectionAndGivesTheInputBack) {
    launch();
    openWindow();
    delegate->handleGlobalShortcut(GlobalShortcutAction::pinRegion());
    ASSERT_NE(selectionOverlay(), nullptr);
    ASSERT_TRUE(desktop.overlays().inputGrab());

    delegate->applicationWillTerminate();
    EXPECT_FALSE(delegate->regionSelection()->isRunning());
    EXPECT_EQ(desktop.overlays().inputGrab(), std::nullopt);
    EXPECT_TRUE(delegate->miniWindows().empty());
}

TEST_F(AppDelegateOverlayTest, ADesktopWithoutOverlayWindowsRunsWithoutThem) {
    platform.overlayWindows.reset();
    openWindow();
    launch();
    EXPECT_EQ(delegate->hoverTrigger(), nullptr);
    EXPECT_EQ(delegate->regionSelection(), nullptr);
    EXPECT_EQ(delegate->cursorLocator(), nullptr);
    // Each beeps instead, and the setting's change finds no button to switch.
    delegate->handleGlobalShortcut(GlobalShortcutAction::pinRegion());
    delegate->handleGlobalShortcut(GlobalShortcutAction::locateCursor());
    EXPECT_EQ(defaults({"write", "hoverTriggerEnabled", "-bool", "true"}), ExitStatus::success);
    settle();
    EXPECT_EQ(delegate->hoverTrigger(), nullptr);
    EXPECT_TRUE(delegate->miniWindows().empty());
}

} // namespace
} // namespace quillet
