// The X11 hot keys and key monitor against a real X server (the virtual session), driven by
// synthetic key presses (xdotool, and XTest by keycode where a keysym would be ambiguous).
#include "platform/x11/X11HotKeys.h"
#include "platform/x11/X11KeyMonitor.h"
#include "platform/x11/keys/XcbXkb.h"
#include "tests/e2e/harness/CapturedStderr.h"
#include "tests/e2e/harness/PostedCalls.h"
#include "tests/e2e/harness/TestProcess.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <thread>

namespace quillet {

// Lets gtest print KeyEvent in failure messages. `kinds` is indexed by the enum's value, so it
// relies on the order keyDown, keyUp, modifiersChanged. The stream is switched back to decimal
// after the hex modifiers.
void PrintTo(const KeyEvent& event, std::ostream* out) {
    const char* kinds[] = {"keyDown", "keyUp", "modifiersChanged"};
    *out << kinds[static_cast<int>(event.kind)] << " " << event.keyCode << " 0x" << std::hex
         << event.modifiers << std::dec << (event.isRepeat ? " repeat" : "");
}

} // namespace quillet

namespace quillet::e2e {
namespace {

using namespace std::chrono_literals;

using Event = std::pair<HotKeyId, bool>;
using Events = std::vector<Event>;

// The tests press this combination as super+alt, so `command` is Super and `option` is Alt here.
constexpr ModifierFlags superAlt = modifier::command | modifier::option;
// These are KeyCode values given to registerHotKey and compared in KeyEvent, not X keycodes; the X
// keycodes come from keycodeOf.
constexpr KeyCode keyP = 35;
constexpr KeyCode keyQ = 12;
constexpr KeyCode keyT = 17;

// The ASSERT inside returns only from this helper: a failed command records a failure, but the
// calling test goes on.
void xdotool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xdotool");
    const auto result = runCommand(arguments);
    ASSERT_EQ(result.exitCode, 0) << arguments[1] << ": " << result.output;
}

void setLayout(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "setxkbmap");
    const auto result = runCommand(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.output;
}

class ShortcutKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
        // Each test has a session of its own, but setxkbmap changes it for good: start from US.
        setLayout({"-layout", "us"});
        auto created = X11HotKeys::create("", posted.poster());
        ASSERT_TRUE(created) << created.error().description;
        hotKeys = std::move(*created);
        // Both handlers are delivered through `posted`, so events and counts change only while
        // runPending is called on this thread.
        hotKeys->setHandler(
            [this](HotKeyId id, bool pressed) { events.emplace_back(id, pressed); });
        hotKeys->setRegistrationsChangedHandler([this] { ++keyboardChanges; });
    }

    // Waits, running posted calls, until `condition` holds.
    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s) {
        return display.waitUntil(
            [&] {
                posted.runPending();
                return condition();
            },
            timeout);
    }
    // Lets posted calls run for a while, for checks that something does not happen.
    void settle(std::chrono::milliseconds time = 300ms) {
        display.waitUntil(
            [&] {
                posted.runPending();
                return false;
            },
            time);
    }
    bool waitForEvents(const Events& expected) {
        const bool arrived = waitFor([&] { return events.size() >= expected.size(); });
        // Waiting 100 ms after enough events arrive lets any extra event show up and fail the
        // equality.
        settle(100ms);
        return arrived && events == expected;
    }
    void changeLayout(std::vector<std::string> arguments) {
        // The counter is taken before the layout change, so only a registrations-changed call
        // caused by this change ends the wait.
        const int before = keyboardChanges;
        setLayout(std::move(arguments));
        ASSERT_TRUE(waitFor([&] { return keyboardChanges > before; }))
            << "every grab is redone after a layout change";
        settle(200ms);
    }

    xcb_keycode_t keycodeOf(xcb_keysym_t keysym) {
        const xcb_keycode_t keycode = display.keycodeOf(keysym);
        // Zero means the current layout has no keycode for the keysym; the failure is recorded and
        // 0 is still returned.
        if (keycode == 0)
            ADD_FAILURE() << "no keycode for keysym " << keysym;
        return keycode;
    }
    // Presses the keycodes in order and releases them in reverse, like a person.
    void pressKeycodes(const std::vector<xcb_keycode_t>& keycodes) {
        xcb_connection_t* c = display.connection();
        for (const xcb_keycode_t keycode : keycodes)
            xcb_test_fake_input(c, XCB_KEY_PRESS, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        for (auto it = keycodes.rbegin(); it != keycodes.rend(); ++it)
            xcb_test_fake_input(c, XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        display.roundTrip();
    }

    XTestDisplay display;
    PostedCalls posted;
    std::unique_ptr<X11HotKeys> hotKeys;
    Events events;
    int keyboardChanges = 0;
};

TEST_F(ShortcutKeysTest, AHotKeyFiresOncePerHoldWhateverLocksAreOn) {
    ASSERT_TRUE(hotKeys->registerHotKey(1, {keyP, superAlt}));
    xdotool({"key", "super+alt+p"});
    EXPECT_TRUE(waitForEvents({{1, true}, {1, false}}));

    // Neither alt+p nor super+alt+shift+p is exactly the registered combination, so the count
    // stays at the earlier two.
    xdotool({"key", "alt+p"});
    xdotool({"key", "super+alt+shift+p"});
    settle();
    EXPECT_EQ(events.size(), 2u) << "other modifiers are another combination";

    events.clear();
    // Each press toggles its lock, so both locks are on from the SetUp layout state; the hot key
    // must still fire.
    xdotool({"key", "Num_Lock", "Caps_Lock"});
    xdotool({"key", "super+alt+p"});
    EXPECT_TRUE(waitForEvents({{1, true}, {1, false}})) << "with NumLock and CapsLock on";

    // Held past the server's auto-repeat delay: still one press and one release.
    events.clear();
    // Held for 1500 ms, longer than the server's auto-repeat delay, so repeats would show up as
    // extra events.
    xdotool({"keydown", "super+alt+p"});
    settle(1500ms);
    xdotool({"keyup", "p"});
    xdotool({"keyup", "super+alt"});
    EXPECT_TRUE(waitForEvents({{1, true}, {1, false}}));
}

TEST_F(ShortcutKeysTest, AKeyAnotherClientHoldsIsRefusedAloneAndTakenWhenFree) {
    // Another program holds Super+Alt+T (the plain combination only).
    xcb_connection_t* other = display.connection();
    const xcb_keycode_t t = keycodeOf('t');
    const std::uint16_t mod4Mod1 = XCB_MOD_MASK_4 | XCB_MOD_MASK_1;
    // xcb_request_check returns null when the grab succeeded. Only the exact Mod4+Mod1 state is
    // grabbed, with no lock bits.
    ASSERT_FALSE(
        xcb_request_check(other, xcb_grab_key_checked(other, 0, display.root(), mod4Mod1, t,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));

    const auto refused = hotKeys->registerHotKey(7, {keyT, superAlt});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ErrorCode::permissionDenied);
    // The refused registration is kept with its error, unlike the invalid registrations later,
    // which are not kept.
    EXPECT_EQ(hotKeys->registrationStatus(7).error().code, ErrorCode::permissionDenied);
    ASSERT_TRUE(hotKeys->registerHotKey(1, {keyP, superAlt}));
    xdotool({"key", "super+alt+p"});
    EXPECT_TRUE(waitForEvents({{1, true}, {1, false}})) << "the other hot keys stay registered";

    // The other program lets go; with NumLock on, a lock combination left over from the
    // refused attempt would now fire.
    xcb_ungrab_key(other, t, display.root(), mod4Mod1);
    display.roundTrip();
    events.clear();
    // With NumLock on, the press carries the NumLock bit. A lock variant grabbed during the
    // refused attempt would now fire.
    xdotool({"key", "Num_Lock"});
    xdotool({"key", "super+alt+t"});
    settle();
    EXPECT_TRUE(events.empty()) << "a refused hot key keeps no partial grab";

    // The registration is kept and taken at the next keyboard change.
    changeLayout({"-layout", "us", "-variant", "intl"});
    // The layout change makes every grab be redone, and now the freed Super+Alt+T is taken.
    EXPECT_TRUE(hotKeys->registrationStatus(7));
    xdotool({"key", "super+alt+t"});
    EXPECT_TRUE(waitForEvents({{7, true}, {7, false}}));
}

TEST_F(ShortcutKeysTest, GrabsFollowTheLayout) {
    ASSERT_TRUE(hotKeys->registerHotKey(2, {keyQ, superAlt}));
    // On a French layout Q and A swap places: the grab must move with the letter.
    changeLayout({"-layout", "fr"});
    // Under fr this keysym is on the keycode that produced Q before, where the old grab would have
    // been.
    xdotool({"key", "super+alt+a"});
    settle();
    EXPECT_TRUE(events.empty()) << "the key that was Q before the change";
    xdotool({"key", "super+alt+q"});
    EXPECT_TRUE(waitForEvents({{2, true}, {2, false}}));
}

TEST_F(ShortcutKeysTest, ALatinLetterIsFoundInAnotherGroupOrAtItsUsPosition) {
    // The keycodes are taken under the SetUp layout and pressed by keycode below, so the same
    // physical keys are used after each layout change.
    const xcb_keycode_t p = keycodeOf('p');
    const xcb_keycode_t super = keycodeOf(0xffeb); // Super_L
    const xcb_keycode_t alt = keycodeOf(0xffe9);   // Alt_L
    ASSERT_TRUE(hotKeys->registerHotKey(1, {keyP, superAlt}));

    changeLayout({"-layout", "us,ru"});
    xcb_connection_t* c = display.connection();
    // Lock the second group (Russian), as a layout switch would.
    std::free(xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, 1, 0), nullptr));
    // Locks group index 1, the second group (ru), and leaves the modifier locks alone.
    xcb_xkb_latch_lock_state(c, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, 1, 0, 0, 0);
    std::unique_ptr<xcb_xkb_get_state_reply_t, decltype(&std::free)> state(
        xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr),
        &std::free);
    ASSERT_TRUE(state);
    ASSERT_EQ(state->group, 1) << "the Russian group is active";
    pressKeycodes({super, alt, p});
    EXPECT_TRUE(waitForEvents({{1, true}, {1, false}}));

    // A Russian layout alone has no Latin P anywhere: the key at P's US position is used.
    events.clear();
    changeLayout({"-layout", "ru"});
    // With ru alone there is no Latin P, so the registration falls back to the key at P's US
    // position.
    pressKeycodes({super, alt, p});
    EXPECT_TRUE(waitForEvents({{1, true}, {1, false}}));
}

TEST_F(ShortcutKeysTest, AKeyTheKeyboardCannotProduceIsNotActive) {
    // The test expects KeyCode 200 to be rejected as a key the keyboard cannot produce, with
    // invalidData.
    const auto refused = hotKeys->registerHotKey(3, {200, superAlt});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ErrorCode::invalidData);
    // The fn modifier makes the combination invalid; the notFound status below shows it is not
    // kept at all.
    EXPECT_EQ(hotKeys->registerHotKey(4, {keyP, superAlt | modifier::function}).error().code,
              ErrorCode::invalidData);
    EXPECT_EQ(hotKeys->registrationStatus(4).error().code, ErrorCode::notFound)
        << "a combination with fn is not kept";
}

// `monitor` is initialised after the base members, so `posted` already exists when its poster is
// taken. `subscription` is destroyed before `monitor`, which ends the watch first.
class KeyMonitorTest : public ShortcutKeysTest {
protected:
    void SetUp() override {
        ShortcutKeysTest::SetUp();
        auto started = monitor.start([this](const KeyEvent& event) { seen.push_back(event); });
        ASSERT_TRUE(started) << started.error().description;
        subscription = std::move(*started);
    }

    // Keeps only modifiersChanged events, in arrival order.
    std::vector<KeyEvent> modifierChanges() const {
        std::vector<KeyEvent> changes;
        for (const KeyEvent& event : seen)
            if (event.kind == KeyEvent::Kind::modifiersChanged)
                changes.push_back(event);
        return changes;
    }

    X11KeyMonitor monitor{"", posted.poster()};
    std::unique_ptr<Subscription> subscription;
    std::vector<KeyEvent> seen;
};

TEST_F(KeyMonitorTest, SeesModifiersHeldAloneWithoutRepeats) {
    constexpr ModifierFlags ctrlAltShift = modifier::control | modifier::option | modifier::shift;
    xdotool({"keydown", "ctrl+alt+shift"});
    ASSERT_TRUE(waitFor([&] { return !seen.empty() && seen.back().modifiers == ctrlAltShift; }));
    // Held 1200 ms, so auto-repeat would have produced extra events if the monitor reported
    // repeats.
    settle(1200ms);
    xdotool({"keyup", "ctrl+alt+shift"});
    ASSERT_TRUE(waitFor([&] { return seen.back().modifiers == 0; }));
    settle(100ms);

    const auto changes = modifierChanges();
    EXPECT_EQ(changes.size(), seen.size()) << "modifier keys are no key presses";
    // Three presses and three releases give six changes; the third has all three modifiers set.
    ASSERT_EQ(changes.size(), 6u) << "one change per modifier, none while held";
    EXPECT_EQ(changes[2].modifiers, ctrlAltShift);
}

TEST_F(KeyMonitorTest, SeesEscapeWithoutTakingItFromTheFocusedWindow) {
    // A window of another client, focused, that counts the key presses it gets.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> client(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    ASSERT_FALSE(xcb_connection_has_error(client.get()));
    xcb_connection_t* c = client.get();
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_KEY_PRESS;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, display.root(), 0, 0, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &mask);
    xcb_map_window(c, window);
    xcb_flush(c);
    ASSERT_TRUE(display.waitUntil([&] { return display.isViewable(window); }));
    // xdotool's --sync waits until the window is active, so the Escape press goes to it.
    xdotool({"windowactivate", "--sync", std::to_string(window)});

    int windowPresses = 0;
    xdotool({"key", "Escape"});
    ASSERT_TRUE(waitFor([&] {
        while (auto* event = xcb_poll_for_event(c)) {
            // The mask strips the bit that marks events sent with SendEvent.
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS)
                ++windowPresses;
            std::free(event);
        }
        // The window getting its press shows the monitor only watched Escape and did not take it
        // from the focused window.
        return seen.size() >= 2 && windowPresses == 1;
    })) << "the monitor saw "
        << seen.size() << " events, the window " << windowPresses;
    EXPECT_EQ(seen[0], (KeyEvent{KeyEvent::Kind::keyDown, keycode::escape, 0, false}));
    EXPECT_EQ(seen[1], (KeyEvent{KeyEvent::Kind::keyUp, keycode::escape, 0, false}));
}

TEST_F(KeyMonitorTest, SeesKeysWhileAHotKeyHasTheKeyboard) {
    ASSERT_TRUE(hotKeys->registerHotKey(1, {keyP, superAlt}));
    pressKeycodes({keycodeOf(0xffeb), keycodeOf(0xffe9), keycodeOf('p')}); // Super_L, Alt_L
    ASSERT_TRUE(waitForEvents({{1, true}, {1, false}}));
    // Six events cover the three key presses and their releases, including the modifiers' changes.
    ASSERT_TRUE(waitFor([&] { return seen.size() >= 6; }));
    std::vector<KeyEvent> keys;
    for (const KeyEvent& event : seen)
        if (event.kind != KeyEvent::Kind::modifiersChanged)
            keys.push_back(event);
    // The P press and release still reach the monitor, with the modifiers held, even though the
    // hot key's grab takes the keyboard.
    EXPECT_EQ(keys, (std::vector<KeyEvent>{{KeyEvent::Kind::keyDown, keyP, superAlt, false},
                                           {KeyEvent::Kind::keyUp, keyP, superAlt, false}}));
}

TEST(ShortcutKeysConnectionTest, LosingTheServerStopsCleanly) {
    // `-displayfd 1` makes Xvfb write its display number on stdout, which is read below to build
    // the display name.
    auto server = TestProcess::start(
        {"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "320x240x24"}, true);
    const auto number = server.readLine(10s);
    ASSERT_TRUE(number) << "Xvfb did not report its display";
    const std::string name = ":" + *number;

    PostedCalls posted;
    auto hotKeys = X11HotKeys::create(name, posted.poster());
    ASSERT_TRUE(hotKeys) << hotKeys.error().description;
    int changes = 0;
    (*hotKeys)->setRegistrationsChangedHandler([&] { ++changes; });
    ASSERT_TRUE((*hotKeys)->registerHotKey(1, {keyP, superAlt}));
    X11KeyMonitor monitor(name, posted.poster());
    auto watching = monitor.start([](const KeyEvent&) {});
    ASSERT_TRUE(watching) << watching.error().description;

    CapturedStderr log;
    // The log is captured before the server stops, so the message about the lost connection is
    // kept.
    server.stop();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The loss is reported through a posted call, so posted calls are run until the handler has
    // been called or 10 s pass.
    while (changes == 0 && std::chrono::steady_clock::now() < deadline) {
        posted.runPending();
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(changes, 1) << "the hot keys report that they stopped";
    // After the loss, both the existing registration and a new one report unavailable.
    EXPECT_EQ((*hotKeys)->registrationStatus(1).error().code, ErrorCode::unavailable);
    EXPECT_EQ((*hotKeys)->registerHotKey(2, {keyQ, superAlt}).error().code, ErrorCode::unavailable);
    // The monitor's subscription and the hot keys are destroyed before the log is read, so
    // anything they write while stopping is included.
    watching->reset();
    hotKeys->reset();
    const std::string written = log.finish();
    EXPECT_NE(written.find("quillet: hot keys lost the X connection"), std::string::npos)
        << written;
}

} // namespace
} // namespace quillet::e2e
