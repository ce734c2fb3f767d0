// The ways of pinning over the fake desktop: one mini window per window, any number of
// regions, lookups that fail or find nothing, the pin button, the region selection's endings,
// and what happens when capture is not possible.
#include "app/localization/L10n.h"
#include "app/miniwindow/MiniWindowPanel.h"
#include "app/regionselection/RegionSelectionController.h"
#include "core/preferences/VindlePreferences.h"
#include "tests/app/pinning/PinningTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace quillet {
namespace {

using PinControllerTest = PinningFixture;

// Focus mode is on, so each pin schedules a minimise of its source.
TEST_F(PinControllerTest, PinningAWindowTwiceGivesOneMiniWindowAndFrontsItAgain) {
    (void)VindlePreferences::setFocusModeEnabled(true);
    const WindowId id = openWindow();
    pins.pin(record(id));
    FloatingWindowController* first = registry.windowPin(id);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(visible(first));
    first->hideMiniWindow();
    first->openOriginal(); // cancels the scheduled minimise

    // A second pin of the same window reuses the first controller, shows it again and schedules
    // the focus minimise again.
    pins.pin(record(id));
    EXPECT_EQ(registry.windowPins().size(), 1u);
    EXPECT_EQ(registry.windowPin(id), first);
    EXPECT_TRUE(visible(first));
    EXPECT_TRUE(first->hasPendingFocusMinimize()) << "focus mode is applied again";
}

TEST_F(PinControllerTest, TwoLookupsOfOneWindowInFlightMakeOneMiniWindow) {
    const WindowId id = openWindow();
    // Both lookups are queued before the worker runs either, so the second one has to find the
    // first already under way.
    pins.pinWindow(id);
    pins.pinWindow(id);
    ASSERT_TRUE(drain(worker));
    ASSERT_TRUE(waitUntil([&] { return registry.windowPin(id) != nullptr; }));
    settle();
    EXPECT_EQ(registry.windowPins().size(), 1u);
    // One capture stream shows that no second controller was made and then dropped.
    EXPECT_EQ(desktop.capture().runningStreams().size(), 1u);
    EXPECT_EQ(beeps, 0);
}

TEST_F(PinControllerTest, LookupFailuresBeepAndAVanishedWindowIsIgnored) {
    // No window has this id, so the lookup finds nothing and ends quietly.
    pins.pinWindow(4711);
    QTest::qWait(50);
    settle();
    EXPECT_EQ(beeps, 0) << "a window that is gone is not an error";
    EXPECT_TRUE(registry.all().empty());

    const WindowId id = openWindow();
    // From here on the window server's lookup fails with this error, and the failure beeps.
    desktop.failCalls(FakeCall::windowServerShareableWindow,
                      Error{ErrorCode::unavailable, "no list"});
    pins.pinWindow(id);
    ASSERT_TRUE(waitUntil([&] { return beeps == 1; }));
    EXPECT_TRUE(registry.all().empty());
}

TEST_F(PinControllerTest, TwoRegionsOfOneWindowAreTwoMiniWindows) {
    const WindowId id = openWindow();
    pins.pinRegion(regionOf(id, {0, 0, 0.5, 0.5}));
    // Pinning the same region twice is allowed and gives two separate pins.
    pins.pinRegion(regionOf(id, {0, 0, 0.5, 0.5}));
    auto regions = registry.regionPins();
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_FALSE(regions[0]->panelFrame().intersects(regions[1]->panelFrame()))
        << "the second is placed clear of the first";
    regions[0]->close();
    // Closing one region pin leaves only the other in the registry.
    EXPECT_EQ(registry.regionPins(), (std::vector<FloatingWindowController*>{regions[1]}));
}

TEST_F(PinControllerTest, ADestroyedSourceLeavesItsRegistry) {
    const WindowId id = openWindow();
    pins.pin(record(id));
    settle();
    // The lookup work is drained first so the pin is fully set up before its source is destroyed.
    ASSERT_TRUE(drain(worker));
    desktop.destroyWindow(id);
    settle();
    EXPECT_EQ(registry.windowPin(id), nullptr);
}

TEST_F(PinControllerTest, WithoutCapturePinningShowsTheHelpAndPinsNothing) {
    // Reports the Composite extension as missing, which takes away capture.
    withoutCapture({{GapCause::xExtension, "Composite", {PlatformService::capture}}});
    openWindow();

    // The second button dismisses the help; the first asks for the details.
    alertChoice = 1; // later
    pins.pinFrontmostWindow();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, L10n::text(message("Quillet 无法捕获窗口")));
    EXPECT_EQ(alerts[0].buttons,
              (QStringList{L10n::text(message("查看详情")), L10n::text(message("稍后"))}));
    QTest::qWait(20);
    EXPECT_TRUE(registry.all().empty());

    // The first button explains what the X server is missing; nothing is opened.
    alertChoice = 0;
    pins.selectScreenRegion();
    // One alert came from the first attempt; this attempt adds two, the help and then its details,
    // so there are three in all.
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_TRUE(alerts[2].informativeText.contains(
        L10n::text(message("X 服务器未提供 %@ 扩展，无法捕获窗口画面。", "Composite"))));
    EXPECT_EQ(desktop.callCount("workspace.openUrl"), 0u);
    EXPECT_TRUE(registry.all().empty());
    EXPECT_EQ(beeps, 0);
}

TEST_F(PinControllerTest, TheCaptureHelpSaysWhatTheDesktopReallyLacks) {
    using S = PlatformService;
    const auto text = [](const LocalizedMessage& m) { return L10n::text(m); };
    const QString noComposite =
        text(message("X 服务器未提供 %@ 扩展，无法捕获窗口画面。", "Composite"));
    const QString noWindowManager =
        text(message("没有运行支持 EWMH 的窗口管理器，无法列出、固定或移动其他窗口。"));
    const QString wayland =
        text(message("当前为 Wayland 会话：只能看到并移动 X11（XWayland）窗口。"));
    const QString general =
        text(message("这个桌面缺少捕获或列出窗口所需的功能，因此无法固定窗口。"));
    // Each case pairs a gap report with the lines the details alert must show, in order.
    const struct {
        const char* name;
        std::vector<AvailabilityGap> gaps;
        QStringList lines;
    } cases[] = {
        {"an X extension", {{GapCause::xExtension, "Composite", {S::capture}}}, {noComposite}},
        {"no window manager, which is no missing extension",
         {{GapCause::windowManager, "", {S::windowList, S::windowControl}}},
         {noWindowManager}},
        {"a Wayland session and an X extension, in the report's order",
         {{GapCause::waylandSession, "", {S::windowList, S::capture, S::windowControl}, true},
          {GapCause::xExtension, "Composite", {S::capture}}},
         {wayland, noComposite}},
        {"what keeps no window from being pinned is left out",
         {{GapCause::windowManager, "", {S::windowList}},
          {GapCause::xExtension, "XTEST", {S::eventPoster}}},
         {noWindowManager}},
        {"a report that names nothing", {}, {general}},
    };
    alertChoice = 0; // the details
    // Each case starts with no alerts and its own report, and the details alert's text is the
    // case's lines joined by newlines.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        withoutCapture(c.gaps);
        pins.selectScreenRegion();
        ASSERT_EQ(alerts.size(), 2u);
        EXPECT_EQ(alerts[0].informativeText, general) << "the first alert blames nothing";
        EXPECT_EQ(alerts[1].informativeText, c.lines.join(QLatin1Char('\n')));
    }
}

// The outcome that reaches whoever asked (the command line), next to what the user sees.
struct PinOutcomes {
    std::vector<Status> reported;
    // The completion captures this outcomes object, so it must outlive any pin still running.
    PinController::Completion collect() {
        return [this](Status outcome) { reported.push_back(std::move(outcome)); };
    }
};

TEST_F(PinControllerTest, PinFrontmostPinsTheActiveWindowOrBeepsAndSaysThereIsNone) {
    PinOutcomes outcomes;
    // With no window in front, the completion is called and the beep sounds at once, before any
    // lookup.
    pins.pinFrontmostWindow(outcomes.collect());
    EXPECT_EQ(beeps, 1) << "no window in front";
    ASSERT_EQ(outcomes.reported.size(), 1u);
    ASSERT_FALSE(outcomes.reported[0]);
    EXPECT_EQ(outcomes.reported[0].error().description, "there is no window in front to pin");

    const WindowId id = openWindow();
    pins.pinFrontmostWindow(outcomes.collect());
    // With a window in front the pin completes asynchronously, so the test waits for the second
    // outcome.
    ASSERT_TRUE(waitUntil([&] { return outcomes.reported.size() == 2; }));
    EXPECT_TRUE(outcomes.reported[1]) << outcomes.reported[1].error().description;
    EXPECT_NE(registry.windowPin(id), nullptr);
    EXPECT_EQ(beeps, 1);
}

TEST_F(PinControllerTest, PinByIdReportsWhyNoWindowWasPinned) {
    const WindowId shown = openWindow();
    const WindowId minimised = openWindow({300, 300, 400, 300}, "Hidden");
    desktop.setWindowMinimized(minimised, true);
    desktop.launchApplication({desktop.ownProcessId(), "Quillet", std::nullopt, {}});
    const WindowId ownWindow =
        desktop.openWindow({.pid = desktop.ownProcessId(), .frame = {0, 0, 300, 200}});
    pins.pin(record(shown));
    settle();
    std::ostringstream minimisedId;
    // The minimised window's id is written in hex with a 0x prefix, as the reason text writes it.
    minimisedId << "0x" << std::hex << minimised;

    const struct {
        const char* name;
        WindowId id;
        ErrorCode code;
        std::string reason;
    } cases[] = {
        {"no window has the id", 0xffffffff, ErrorCode::notFound,
         "no managed window on screen has the id 0xffffffff"},
        {"a minimised window is not on screen", minimised, ErrorCode::notFound,
         "no managed window on screen has the id " + minimisedId.str()},
        {"our own window", ownWindow, ErrorCode::permissionDenied,
         "the window is one of Quillet's own and cannot be pinned"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PinOutcomes outcomes;
        pins.pinWindow(c.id, outcomes.collect());
        ASSERT_TRUE(waitUntil([&] { return !outcomes.reported.empty(); }));
        ASSERT_EQ(outcomes.reported.size(), 1u);
        ASSERT_FALSE(outcomes.reported[0]);
        EXPECT_EQ(outcomes.reported[0].error().code, c.code);
        EXPECT_EQ(outcomes.reported[0].error().description, c.reason);
    }
    // Only the window pinned before the cases remains; none of the refused ids added a pin.
    EXPECT_EQ(registry.all().size(), 1u);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(beeps, 1) << "only our own window's refusal, a failed lookup, beeps";

    // A lookup that fails says so, with the window server's words, and beeps as before.
    desktop.failCalls(FakeCall::windowServerShareableWindow,
                      Error{ErrorCode::unavailable, "no list"});
    PinOutcomes failed;
    pins.pinWindow(shown, failed.collect());
    ASSERT_TRUE(waitUntil([&] { return !failed.reported.empty(); }));
    ASSERT_FALSE(failed.reported[0]);
    // The lookup error's own text follows the fixed prefix.
    EXPECT_EQ(failed.reported[0].error().description, "the window could not be looked up: no list");
    EXPECT_EQ(beeps, 2);
}

// Without capture both ways of pinning name what the desktop lacks to the caller, before the
// help (which waits for the user) is shown; a missing window in front is not what stops them.
TEST_F(PinControllerTest, WithoutCaptureThePinsSayWhatIsMissingThenShowTheHelp) {
    withoutCapture({{GapCause::xExtension, "Composite", {PlatformService::capture}}});
    const WindowId id = openWindow();
    const QString expected =
        L10n::text(message("Quillet 无法捕获窗口")) + QLatin1Char('\n') +
        L10n::text(message("X 服务器未提供 %@ 扩展，无法捕获窗口画面。", "Composite"));
    PinOutcomes outcomes;
    std::vector<std::size_t> reportedWhenShown;
    // Records how many outcomes had been reported each time an alert came up, then returns the
    // button that dismisses the help.
    pins.runAlert = [&](const AlertContent& alert) {
        alerts.push_back(alert);
        reportedWhenShown.push_back(outcomes.reported.size());
        return 1;
    };
    pins.pinWindow(id, outcomes.collect());
    // The window is gone before the frontmost pin is asked for, yet that pin still fails for the
    // missing capture, not for having no window.
    desktop.destroyWindow(id);
    pins.pinFrontmostWindow(outcomes.collect());
    ASSERT_EQ(outcomes.reported.size(), 2u);
    for (const Status& outcome : outcomes.reported) {
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error().code, ErrorCode::unavailable);
        EXPECT_EQ(QString::fromStdString(outcome.error().description), expected);
    }
    // Each outcome is reported before its alert: one outcome when the first alert comes up, and
    // two when the second does.
    EXPECT_EQ(reportedWhenShown, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(beeps, 0) << "the help says why; a beep does not";
    QTest::qWait(20);
    EXPECT_TRUE(registry.all().empty());
}

TEST_F(PinControllerTest, ThePinButtonPinsItsWindowOrShowsTheCaptureHelp) {
    const WindowId id = openWindow();
    // With capture available, the pin button pins its window and shows no alert.
    pins.pinTriggeredWindow(id);
    ASSERT_TRUE(waitUntil([&] { return registry.windowPin(id) != nullptr; }));
    EXPECT_TRUE(alerts.empty());

    const WindowId other = openWindow({300, 300, 640, 480}, "Other");
    withoutCapture({{GapCause::xExtension, "Composite", {PlatformService::capture}}});
    // The same button without capture shows the help instead of pinning.
    pins.pinTriggeredWindow(other);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, L10n::text(message("Quillet 无法捕获窗口")));
    QTest::qWait(20);
    EXPECT_EQ(registry.windowPin(other), nullptr);
    EXPECT_EQ(beeps, 0);
}

// A region pin over a real selection controller, driven as the grab would deliver the events.
class RegionPinTest : public PinningFixture {
protected:
    void SetUp() override {
        PinningFixture::SetUp();
        // Shares the base fixture's beep and alert hooks, so this controller's beeps and alerts
        // land in the same counters.
        regionPins.beep = pins.beep;
        regionPins.runAlert = pins.runAlert;
    }
    void TearDown() override {
        // Ends any selection still running before the base fixture tears the platform down.
        selection.end();
        PinningFixture::TearDown();
    }

    SelectionOverlay* overlay() {
        // Waits for the overlay to come up, and returns null if it never does.
        return waitUntil([&] { return selection.overlay() != nullptr; }) ? selection.overlay()
                                                                         : nullptr;
    }
    void send(QEvent::Type type, Point at, Qt::MouseButton button, Qt::MouseButtons held) {
        // The local and global positions are the same point, and the event goes straight to the
        // overlay as the grab would send it.
        QMouseEvent event(type, QPointF(at.x, at.y), QPointF(at.x, at.y), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(selection.overlay(), &event);
    }

    RegionSelectionController selection{RegionSelectionServices{
        *platform.screens, *platform.windowServer, *platform.overlayWindows, [] { return true; }}};
    // Declared after selection, so the selection it points to is built first and outlives it.
    PinController regionPins{pinServices, registry, &selection};
};

TEST_F(RegionPinTest, WithoutTheSelectionOrAnyWindowToSelectItBeeps) {
    // The base fixture's controller has no region selection, so it beeps at once.
    pins.selectScreenRegion();
    EXPECT_EQ(beeps, 1) << "no region selection on this desktop";

    // No window open: the catalog finds nothing, and no overlay comes up.
    regionPins.selectScreenRegion();
    // The window catalog is looked up asynchronously, so this beep comes later.
    ASSERT_TRUE(waitUntil([&] { return beeps == 2; }));
    EXPECT_FALSE(selection.isRunning());
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(registry.all().empty());
}

TEST_F(RegionPinTest, AFramedPartIsPinnedAndEscapePinsNothing) {
    const WindowId id = openWindow({100, 100, 800, 450});
    regionPins.selectScreenRegion();
    ASSERT_NE(overlay(), nullptr);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape ends the selection without pinning anything.
    QApplication::sendEvent(selection.overlay(), &escape);
    settle();
    EXPECT_FALSE(selection.isRunning());
    EXPECT_TRUE(registry.all().empty());

    regionPins.selectScreenRegion();
    ASSERT_NE(overlay(), nullptr);
    send(QEvent::MouseButtonPress, {300, 200}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {500, 350}, Qt::NoButton, Qt::LeftButton);
    // Dragging from (300, 200) to (500, 350) frames {300, 200, 200, 150}, which lies inside the
    // window at {100, 100, 800, 450}, so that window becomes the region's source.
    send(QEvent::MouseButtonRelease, {500, 350}, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(registry.regionPins().size(), 1u);
    const auto& region = registry.regionPins().front()->region;
    ASSERT_TRUE(region && region->sourceWindow);
    EXPECT_EQ(region->sourceWindow->id, id);
    EXPECT_EQ(region->rect, (Rect{300, 200, 200, 150}));
    EXPECT_TRUE(registry.regionPins().front()->panel().isVisible());
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(RegionPinTest, AKeyboardHeldElsewhereIsSaidInAnAlert) {
    openWindow();
    // Makes the input grab fail with this reason, which the alert then quotes.
    desktop.failCalls(FakeCall::overlayWindowsGrabInput,
                      Error{ErrorCode::unavailable, "another program holds the keyboard"});
    regionPins.selectScreenRegion();
    ASSERT_TRUE(waitUntil([&] { return !alerts.empty(); }));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message,
              L10n::text(message("无法开始框选区域：%@", "another program holds the keyboard")));
    EXPECT_EQ(alerts[0].buttons, QStringList{L10n::text(message("关闭"))});
    EXPECT_FALSE(selection.isRunning());
    // After the failed start no input grab is left held.
    EXPECT_EQ(desktop.overlays().inputGrab(), std::nullopt);
    EXPECT_TRUE(registry.all().empty());
    EXPECT_EQ(beeps, 0);
}

} // namespace
} // namespace quillet
