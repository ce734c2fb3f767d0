// The fake desktop's windows, applications, keyboard and network: the behaviour controller
// tests build on.
#include "platform/fake/FakeDesktop.h"

#include <gtest/gtest.h>

#include <functional>

#include <optional>
#include <string>
#include <vector>

namespace quillet {
namespace {

// Tests of the fake desktop's windows, applications, keyboard, motion preference and network: the
// behaviour that controller tests build on. Each test sets up state through FakeDesktop's own
// methods (launching, opening, minimising, refusing, injecting failures), acts through the
// Platform services the desktop made, and checks results, error codes, call logs and the order in
// which observers are called. Subscriptions come back as objects whose reset ends the
// notifications, and several tests check that a subscription ended this way hears nothing more.
// One test pairs each injectable FakeCall with a call that uses it, so that every name in that
// list is checked to reach its call.
class FakeDesktopTest : public testing::Test {
protected:
    FakeDesktop desktop;
    // Declared after desktop, so it is built from a desktop that already exists.
    Platform platform = desktop.makePlatform();

    // Opens a window with only a process, frame and title; any other field keeps its default.
    WindowId open(ProcessId pid, Rect frame, std::string title) {
        return desktop.openWindow({.pid = pid, .frame = frame, .title = std::move(title)});
    }
};

TEST_F(FakeDesktopTest, QuittingAnApplicationDestroysItsWindowsAndNotifiesObservers) {
    desktop.launchApplication({300, "Editor", "org.example.editor", {}});
    const WindowId a = open(300, {0, 0, 200, 100}, "a");
    const WindowId b = open(300, {10, 10, 200, 100}, "b");
    std::vector<std::string> events;
    // Each observe call returns a result holding a subscription; the subscription has to stay
    // alive for its callback to run.
    auto watchA = platform.accessibility->observeDestruction(a, [&] { events.push_back("a"); });
    auto watchB = platform.accessibility->observeDestruction(b, [&] { events.push_back("b"); });
    auto exit = platform.workspace->observeExit(300, [&] { events.push_back("exit"); });
    ASSERT_TRUE(watchA && watchB && exit);
    // Ends the subscription held in watchB before the quit, so only a's destruction and the exit
    // are heard.
    watchB->reset();

    desktop.quitApplication(300);
    EXPECT_EQ(events, (std::vector<std::string>{"a", "exit"}))
        << "a dropped subscription is never called; windows go before the process";
    EXPECT_FALSE(platform.workspace->isRunning(300));
    // Once the process has gone, both watching it and acting on its former windows fail with
    // notFound.
    EXPECT_EQ(platform.workspace->observeExit(300, [] {}).error().code, ErrorCode::notFound);
    EXPECT_EQ(platform.accessibility->raise(a).error().code, ErrorCode::notFound);
}

TEST_F(FakeDesktopTest, WindowListIsFrontToBackAndOnScreenLeavesHiddenWindowsOut) {
    desktop.launchApplication({300, "Editor", {}, {}});
    // All three windows share a frame; the one opened later is in front.
    const WindowId back = open(300, {0, 0, 200, 100}, "back");
    const WindowId front = open(300, {0, 0, 200, 100}, "front");
    const WindowId minimised = open(300, {0, 0, 200, 100}, "minimised");
    desktop.setWindowMinimized(minimised, true);
    // A desktop element is left out of the on-screen list but counted in the full one.
    desktop.openWindow({.pid = 300, .frame = {0, 0, 1440, 900}, .isDesktopElement = true});

    auto onScreen = platform.windowServer->windowList(WindowListScope::onScreen);
    ASSERT_TRUE(onScreen);
    // Of the four windows only front and back are on screen: the minimised one and the desktop
    // element are left out.
    ASSERT_EQ(onScreen->size(), 2u);
    EXPECT_EQ((*onScreen)[0].id, front);
    EXPECT_EQ((*onScreen)[1].id, back);
    // The full list holds all four, the minimised window and the desktop element included.
    EXPECT_EQ(platform.windowServer->windowList(WindowListScope::all)->size(), 4u);

    // Raising the minimised window puts it on screen, in front of the others, and makes its
    // application frontmost.
    ASSERT_TRUE(platform.accessibility->raise(minimised));
    EXPECT_EQ(platform.windowServer->windowList(WindowListScope::onScreen)->front().id, minimised);
    EXPECT_EQ(platform.workspace->frontmostApplication()->pid, 300);
}

TEST_F(FakeDesktopTest, TheStackingOrderShowsPopupsAndDesktopElementsTheWindowListDoesNot) {
    desktop.launchApplication({300, "Editor", "org.example.editor", {}});
    // A minimised window is left out of the stacking order altogether.
    const WindowId minimised = open(300, {0, 0, 200, 100}, "hidden");
    desktop.setWindowMinimized(minimised, true);
    const WindowId editor = desktop.openWindow(
        {.pid = 300, .frame = {100, 100, 400, 300}, .title = "Notes", .titleBarHeight = 20});
    const WindowId panel = desktop.openWindow({.pid = 50,
                                               .frame = {0, 0, 1440, 24},
                                               .isDesktopElement = true,
                                               .type = HoverTriggerWindowType::dock});
    // Override-redirect marks the tooltip as a popup: it is stacked, but never listed by the
    // window server and never active.
    const WindowId tooltip = desktop.openWindow({.pid = 300,
                                                 .frame = {150, 150, 80, 20},
                                                 .type = HoverTriggerWindowType::tooltip,
                                                 .isOverrideRedirect = true});
    EXPECT_EQ(desktop.activeWindow(), editor) << "a popup is never the active window";

    const auto stacked = platform.windowStack->frontToBack();
    ASSERT_TRUE(stacked);
    std::vector<WindowId> ids;
    for (const StackedWindow& w : *stacked)
        ids.push_back(w.id);
    // Front to back in the order opposite to opening: tooltip, then the dock panel, then the
    // editor, with the minimised window left out.
    EXPECT_EQ(ids, (std::vector<WindowId>{tooltip, panel, editor}));
    // The client frame is the frame less the title bar: y 100 + 20 = 120 and height 300 - 20 =
    // 280.
    EXPECT_EQ(stacked->back().clientFrame, (Rect{100, 120, 400, 280}));
    EXPECT_EQ(stacked->back().applicationName, "Editor");

    const auto listed = platform.windowServer->windowList(WindowListScope::all);
    ASSERT_TRUE(listed);
    for (const WindowInfo& w : *listed)
        EXPECT_NE(w.id, tooltip) << "the window manager never sees a popup";
    // The call itself succeeds, and its value says the popup cannot be shared.
    EXPECT_FALSE(platform.windowServer->shareableWindow(tooltip).value());
}

TEST_F(FakeDesktopTest, RefusedAccessibilityRefusesEveryWindowChange) {
    desktop.launchApplication({300, "Editor", {}, {}});
    const WindowId w = open(300, {0, 0, 200, 100}, "w");
    // Refused after the window is open, so the window still starts at its original frame.
    desktop.refuseAccessibility();
    EXPECT_FALSE(platform.accessibility->isTrusted());
    EXPECT_EQ(platform.accessibility->setPosition(w, {50, 50}).error().code,
              ErrorCode::unavailable);
    EXPECT_EQ(platform.accessibility->setMinimized(w, true).error().code, ErrorCode::unavailable);
    // The failed calls changed nothing: neither the frame nor the minimised state.
    EXPECT_EQ(desktop.window(w)->frame, (Rect{0, 0, 200, 100}));
    EXPECT_FALSE(desktop.window(w)->isMinimized);
}

TEST_F(FakeDesktopTest, CallLogAndInjectedFailures) {
    desktop.launchApplication({300, "Editor", {}, {}});
    const WindowId w = open(300, {0, 0, 200, 100}, "w");
    // Only setSize is made to fail; other calls go on as usual.
    desktop.failCalls(FakeCall::accessibilitySetSize, Error{ErrorCode::io, "stuck"});
    EXPECT_TRUE(platform.accessibility->setPosition(w, {5, 6}));
    EXPECT_EQ(platform.accessibility->setSize(w, {300, 200}).error().description, "stuck");
    // The position change took effect while the failed size change did not, so the frame is (5, 6)
    // with the old size 200 by 100.
    EXPECT_EQ(desktop.window(w)->frame, (Rect{5, 6, 200, 100}));
    // Passing nullopt clears the injected failure, so the next setSize succeeds.
    desktop.failCalls(FakeCall::accessibilitySetSize, std::nullopt);
    EXPECT_TRUE(platform.accessibility->setSize(w, {300, 200}));

    const std::string position = "accessibility.setPosition " + std::to_string(w) + " (5,6)";
    const std::string size = "accessibility.setSize " + std::to_string(w) + " 300x200";
    // The log records every call, the failed one included, so setSize appears twice.
    EXPECT_EQ(desktop.calls(), (std::vector<std::string>{position, size, size}));
    EXPECT_EQ(desktop.callCount("accessibility.setSize"), 2u);
}

TEST_F(FakeDesktopTest, WindowIdentitiesAndWindowListNotices) {
    int notices = 0;
    // Counts notices of the window list changing from here on.
    auto subscription = platform.windowServer->observeWindowListChanges([&] { ++notices; });
    ASSERT_TRUE(subscription);
    const WindowId editor = desktop.openWindow({.pid = 300,
                                                .title = "notes — Editor",
                                                .desktopFileId = "org.example.Editor",
                                                .instanceName = "editor",
                                                .className = "Editor",
                                                .role = "main"});
    // A window opened with nothing but a process has an identity with every field empty.
    const WindowId untitled = desktop.openWindow({.pid = 300});
    EXPECT_EQ(notices, 2) << "each window that opens";

    // No window has this id, so its identity comes back as nullopt.
    const WindowId gone = 999;
    const std::vector<WindowId> ids = {untitled, gone, editor};
    // Identities come back one per id, in the order asked for.
    EXPECT_EQ(
        platform.windowServer->windowIdentities(ids),
        (std::vector<std::optional<WindowIdentity>>{
            WindowIdentity{}, std::nullopt,
            WindowIdentity{"org.example.Editor", "editor", "Editor", "main", "notes — Editor"}}));

    desktop.setWindowTitle(editor, "todo — Editor");
    // Setting the title it already has sends no notice, so the count rises by one for the two
    // calls.
    desktop.setWindowTitle(editor, "todo — Editor");
    EXPECT_EQ(notices, 3) << "a new title, once";
    EXPECT_EQ(platform.windowServer->windowIdentities(std::vector{editor})[0]->title,
              "todo — Editor");
    desktop.setWindowMinimized(editor, true);
    // Minimising changes nothing the list holds, so no notice is sent.
    EXPECT_EQ(notices, 3) << "a minimised window stays in the list";
    desktop.destroyWindow(untitled);
    EXPECT_EQ(notices, 4);
    (*subscription).reset();
    desktop.destroyWindow(editor);
    EXPECT_EQ(notices, 4) << "an ended subscription hears nothing";
}

TEST_F(FakeDesktopTest, ReduceMotionNotifiesOnlyWhenItChanges) {
    EXPECT_FALSE(platform.motionPreference->shouldReduceMotion()) << "animations run by default";
    int changes = 0;
    auto subscription = platform.motionPreference->observeChanges([&] { ++changes; });
    desktop.setReduceMotion(true);
    // The second call sets the value it already has and notifies nobody.
    desktop.setReduceMotion(true);
    EXPECT_TRUE(platform.motionPreference->shouldReduceMotion());
    EXPECT_EQ(changes, 1);
    // From here on the preference still changes, but this observer is no longer called.
    subscription.reset();
    desktop.setReduceMotion(false);
    EXPECT_FALSE(platform.motionPreference->shouldReduceMotion());
    EXPECT_EQ(changes, 1) << "an ended subscription hears nothing";
}

// Each name of the closed list reaches the call it names: injecting it makes that call fail
// with the injected error, and clearing it lets the call succeed again.
TEST_F(FakeDesktopTest, EveryInjectableCallFailsWithTheInjectedError) {
    // The application is launched with a colour, unlike the other tests here.
    desktop.launchApplication({300, "Editor", {}, 0xff0000ff});
    const WindowId w = open(300, {0, 0, 200, 100}, "w");
    using Outcome = std::optional<Error>;
    // Turns any Result into nullopt on success or its error on failure, so every entry in the
    // table returns the same type.
    const auto outcome = [](const auto& result) -> Outcome {
        return result ? Outcome() : Outcome(result.error());
    };
    // The completion runs inside startStream, so error is set before it is returned.
    const auto startStream = [&] {
        Outcome error;
        platform.capture->startStream({.source = WindowCaptureSource{w}}, {},
                                      [&](auto started) { error = outcome(started); });
        return error;
    };
    const auto thumbnail = [&] {
        Outcome error;
        platform.capture->thumbnail(w, {40, 20}, [&](auto image) { error = outcome(image); });
        return error;
    };
    // A response is set for the address, so httpGet succeeds whenever no failure is injected.
    desktop.network().respond("https://example.com/", HttpResponse{.status = 200});
    const auto httpGet = [&] {
        Outcome error;
        // The request is kept alive until after deliverPending; answers never arrive inside get,
        // and a cancelled request's callback never runs.
        auto request = platform.http->get({.url = "https://example.com/"},
                                          [&](auto answer) { error = outcome(answer); });
        desktop.network().deliverPending();
        return error;
    };
    auto& a = *platform.accessibility;
    // Every injectable call paired with a call that uses it, each returning that call's error or
    // nullopt.
    const std::pair<FakeCall, std::function<Outcome()>> calls[] = {
        {FakeCall::windowServerWindowList,
         [&] { return outcome(platform.windowServer->windowList(WindowListScope::all)); }},
        {FakeCall::windowServerWindowInfo,
         [&] { return outcome(platform.windowServer->windowInfo(w)); }},
        {FakeCall::windowServerShareableWindows,
         [&] { return outcome(platform.windowServer->shareableWindows(true)); }},
        {FakeCall::windowServerShareableWindow,
         [&] { return outcome(platform.windowServer->shareableWindow(w)); }},
        {FakeCall::windowServerObserveWindowListChanges,
         [&] { return outcome(platform.windowServer->observeWindowListChanges([] {})); }},
        {FakeCall::captureStartStream, startStream},
        {FakeCall::captureThumbnail, thumbnail},
        {FakeCall::accessibilityWindows, [&] { return outcome(a.windows(300)); }},
        {FakeCall::accessibilityFocusedWindow, [&] { return outcome(a.focusedWindow(300)); }},
        {FakeCall::accessibilityPosition, [&] { return outcome(a.position(w)); }},
        {FakeCall::accessibilitySize, [&] { return outcome(a.size(w)); }},
        {FakeCall::accessibilitySetPosition,
         [&] {
             return outcome(a.setPosition(w, {1, 2}));
         }},
        {FakeCall::accessibilitySetSize,
         [&] {
             return outcome(a.setSize(w, {300, 200}));
         }},
        {FakeCall::accessibilityTitle, [&] { return outcome(a.title(w)); }},
        {FakeCall::accessibilityIsMinimized, [&] { return outcome(a.isMinimized(w)); }},
        {FakeCall::accessibilitySetMinimized, [&] { return outcome(a.setMinimized(w, false)); }},
        {FakeCall::accessibilityRaise, [&] { return outcome(a.raise(w)); }},
        {FakeCall::accessibilityObserveDestruction,
         [&] { return outcome(a.observeDestruction(w, [] {})); }},
        {FakeCall::accessibilityObserveDesktopPlacement,
         [&] {
             return outcome(a.observeDesktopPlacement(w, [](const WindowDesktopPlacement&) {}));
         }},
        {FakeCall::workspaceActivate, [&] { return outcome(platform.workspace->activate(300)); }},
        {FakeCall::workspaceOpenUrl,
         [&] { return outcome(platform.workspace->openUrl("https://example.com/")); }},
        {FakeCall::hotKeysRegister,
         [&] {
             // This entry registers a hot key; unregisterAll in the loop below clears what earlier
             // rounds registered.
             return outcome(platform.hotKeys->registerHotKey(1, {4, modifier::command}));
         }},
        {FakeCall::keyMonitorStart,
         [&] { return outcome(platform.keyMonitor->start([](const KeyEvent&) {})); }},
        {FakeCall::eventPosterPostScroll,
         [&] {
             return outcome(platform.eventPoster->postScroll(w, {5, 5}, {0, 1}));
         }},
        {FakeCall::loginItemsRegister,
         [&] { return outcome(platform.loginItems->registerLoginItem()); }},
        {FakeCall::loginItemsUnregister,
         [&] { return outcome(platform.loginItems->unregisterLoginItem()); }},
        {FakeCall::httpGet, httpGet},
        {FakeCall::floatingPanelsConfigurePanel,
         [&] { return outcome(platform.floatingPanels->configurePanel(w)); }},
        {FakeCall::windowStackFrontToBack,
         [&] { return outcome(platform.windowStack->frontToBack()); }},
        {FakeCall::overlayWindowsSetInputArea,
         [&] { return outcome(platform.overlayWindows->setInputArea(w, {})); }},
        {FakeCall::overlayWindowsSetVisibleArea,
         [&] { return outcome(platform.overlayWindows->setVisibleArea(w, std::nullopt)); }},
        {FakeCall::overlayWindowsGrabInput,
         [&] { return outcome(platform.overlayWindows->grabInput(w)); }},
        {FakeCall::overlayWindowsScreenSnapshot,
         [&] {
             return outcome(platform.overlayWindows->screenSnapshot({0, 0, 10, 10}));
         }},
    };
    // Each entry is run twice: once while its call is made to fail, then once after the failure is
    // cleared.
    for (const auto& [call, make] : calls) {
        // The trace shows the call's number, so a failure names which entry it came from.
        SCOPED_TRACE(static_cast<int>(call));
        // Starts each round with no hot keys registered, since the registering entry succeeds on
        // its second run.
        platform.hotKeys->unregisterAll();
        // Putting the call's number in the description makes each round's error distinct, so an
        // entry that reaches a different call does not match.
        const Error injected{ErrorCode::io, "injected " + std::to_string(static_cast<int>(call))};
        desktop.failCalls(call, injected);
        // The whole error, code and description, must come back unchanged.
        EXPECT_EQ(make(), injected);
        desktop.failCalls(call, std::nullopt);
        // Once cleared, the same call succeeds again.
        EXPECT_EQ(make(), std::nullopt);
    }
}

TEST_F(FakeDesktopTest, HotKeysFireOncePerPressAndMonitorsSeeEveryKey) {
    std::vector<std::pair<HotKeyId, bool>> hotKeyEvents;
    std::vector<KeyEvent> keyEvents;
    platform.hotKeys->setHandler(
        [&](HotKeyId id, bool pressed) { hotKeyEvents.emplace_back(id, pressed); });
    auto monitor = platform.keyMonitor->start([&](const KeyEvent& e) { keyEvents.push_back(e); });
    ASSERT_TRUE(monitor);

    // Key 4 with option and command together forms the combination registered as hot key 3.
    const ModifierFlags optionCommand = modifier::option | modifier::command;
    ASSERT_TRUE(platform.hotKeys->registerHotKey(3, {4, optionCommand}));
    auto& keys = desktop.keyboard();
    // Five key events follow: a press, a repeat, a second press while held, a release, and a press
    // with command alone.
    keys.pressKey(4, optionCommand);
    keys.pressKey(4, optionCommand, true);
    keys.pressKey(4, optionCommand);
    keys.releaseKey(4, optionCommand);
    keys.pressKey(4, modifier::command);
    // Only the first press and the release fire: the repeat and the second press do not, and
    // command alone does not match the registered modifiers.
    EXPECT_EQ(hotKeyEvents, (std::vector<std::pair<HotKeyId, bool>>{{3, true}, {3, false}}))
        << "repeats and duplicate presses fire nothing; other modifiers do not match";
    // The monitor hears all five, the repeat and the non-matching press included.
    EXPECT_EQ(keyEvents.size(), 5u);
    EXPECT_TRUE(keyEvents[1].isRepeat);

    // A combination the keyboard refuses fails with permissionDenied; a function modifier fails
    // with invalidData; neither is registered.
    keys.refuseCombination({5, modifier::control});
    EXPECT_EQ(platform.hotKeys->registerHotKey(4, {5, modifier::control}).error().code,
              ErrorCode::permissionDenied);
    EXPECT_EQ(platform.hotKeys->registerHotKey(5, {6, modifier::function}).error().code,
              ErrorCode::invalidData);
    // Only hot key 3 stays registered after the two refusals.
    EXPECT_EQ(keys.registeredHotKeys().size(), 1u);

    monitor->reset();
    // A change of modifiers alone would reach a running monitor, but this one is stopped.
    keys.changeModifiers(modifier::function);
    EXPECT_EQ(keyEvents.size(), 5u) << "a stopped monitor hears nothing";
}

TEST_F(FakeDesktopTest, HttpAnswersWaitForDeliveryAndCancelledRequestsStaySilent) {
    // Both https requests get this 404 answer.
    desktop.network().respond("https://releases.example/latest", HttpResponse{404, "{}", {}});
    std::vector<int> statuses;
    std::optional<Error> refused;
    auto kept = platform.http->get({"https://releases.example/latest", {}, {}},
                                   [&](auto r) { statuses.push_back(r->status); });
    auto cancelled = platform.http->get({"https://releases.example/latest", {}, {}},
                                        [&](auto r) { statuses.push_back(r->status); });
    // A plain http address is refused with invalidData.
    auto plain = platform.http->get({"http://releases.example/latest", {}, {}},
                                    [&](auto r) { refused = r.error(); });
    EXPECT_TRUE(statuses.empty()) << "never completed inside get()";
    // Resetting the handle cancels the request before its answer is delivered.
    cancelled.reset();
    // Two answers are delivered, and only the kept request's answer reaches statuses.
    EXPECT_EQ(desktop.network().deliverPending(), 2u);
    EXPECT_EQ(statuses, std::vector<int>{404});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, ErrorCode::invalidData);
}

} // namespace
} // namespace quillet
