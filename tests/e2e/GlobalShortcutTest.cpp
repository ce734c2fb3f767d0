// The global shortcuts of the running program, pressed as a person presses them (XTEST through
// xdotool) while another program's window is in front: the default keys pin that window, hide
// and show the mini windows and close them; keys another client holds are listed as such by
// `quillet shortcuts` while the others keep working; and a temporary hide on modifiers alone,
// set through `quillet shortcuts set`, hides the mini windows for as long as they are held.
#include "tests/e2e/harness/QuilletProcess.h"
#include "tests/e2e/harness/TestClient.h"
#include "tests/e2e/harness/XTestDisplay.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quillet::e2e {
namespace {

using namespace std::chrono_literals;

class GlobalShortcutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
        client = TestClient::start(display, {"--color", "2080ff", "--size", "480x270", "--pos",
                                             "100,100", "--title", "Front"});
    }

    // Quillet with its settings in `settings`, where `quillet shortcuts` changes them too.
    void startQuillet() {
        // The later XDG_CONFIG_HOME wins.
        quillet = QuilletProcess::start(
            {}, {{"LANGUAGE", "en"}, {"XDG_CONFIG_HOME", settings.path().string()}});
        ASSERT_TRUE(quillet.waitForEmbeddedTrayIcon(display)) << "Quillet did not come up";
    }

    // The test client in front, then Super+Alt+P.
    std::optional<xcb_window_t> pinTheFrontWindow() {
        xdotool({"windowactivate", "--sync", std::to_string(client.window())});
        EXPECT_TRUE(display.waitUntil([&] { return display.activeWindow() == client.window(); }));
        xdotool({"key", "super+alt+p"});
        return quillet.waitForMiniWindow(display);
    }

    bool shown(xcb_window_t window) { return display.isViewable(window); }

    // `quillet shortcuts ...` handed to the running Quillet.
    CommandResult shortcuts(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "shortcuts");
        return QuilletProcess::run(arguments, settings.path(), {{"LANGUAGE", "en"}});
    }
    // The line `quillet shortcuts` prints for a command, spaces squeezed.
    std::string listed(const std::string& command) {
        const CommandResult result = shortcuts({});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        std::string squeezed;
        bool atLineStart = true;
        bool found = false;
        for (std::size_t i = 0; i < result.output.size(); ++i) {
            if (atLineStart && result.output.compare(i, command.size() + 1, command + " ") == 0)
                found = true;
            const char c = result.output[i];
            atLineStart = c == '\n';
            if (!found)
                continue;
            if (c == '\n')
                return squeezed;
            if (c != ' ' || squeezed.back() != ' ')
                squeezed += c;
        }
        ADD_FAILURE() << "no line for " << command << " in:\n" << result.output;
        return squeezed;
    }

    xcb_keycode_t keycodeOf(xcb_keysym_t keysym) { return display.keycodeOf(keysym); }

    XTestDisplay display;
    TestClient client;
    test::TemporaryDirectory settings{"quillet-shortcuts"};
    QuilletProcess quillet;
};

TEST_F(GlobalShortcutTest, DefaultKeysPinHideShowAndCloseTheMiniWindows) {
    startQuillet();
    const auto mini = pinTheFrontWindow();
    ASSERT_TRUE(mini) << "Super+Alt+P pinned nothing";

    xdotool({"key", "super+alt+b"});
    EXPECT_TRUE(display.waitUntil([&] { return !shown(*mini); })) << "Super+Alt+B hid nothing";
    xdotool({"key", "super+alt+b"});
    EXPECT_TRUE(display.waitUntil([&] { return shown(*mini); })) << "a second press shows them";

    xdotool({"key", "super+alt+w"});
    EXPECT_TRUE(display.waitUntil([&] { return !display.exists(*mini); }))
        << "Super+Alt+W left the mini window";
    EXPECT_TRUE(display.exists(client.window())) << "closing a mini window closed its source";
}

TEST_F(GlobalShortcutTest, KeysAnotherClientHoldsAreListedAsSuchAndTheOthersStillWork) {
    // Another X client (the test's own connection) holds Super+Alt+T before Quillet starts.
    xcb_connection_t* other = display.connection();
    const xcb_keycode_t t = keycodeOf('t');
    ASSERT_NE(t, 0);
    const std::uint16_t superAlt = XCB_MOD_MASK_4 | XCB_MOD_MASK_1;
    ASSERT_FALSE(
        xcb_request_check(other, xcb_grab_key_checked(other, 0, display.root(), superAlt, t,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
    startQuillet();
    quillet.expectOnStderr(
        R"(quillet: failed to register arrangePanels hotkey \(Alt\+Super\+T\): .*)");

    EXPECT_EQ(listed("arrangePanels"), "arrangePanels Alt+Super+T Held by Another Program");
    EXPECT_EQ(listed("pinFrontmost"), "pinFrontmost Alt+Super+P Active");
    EXPECT_EQ(listed("togglePanels"), "togglePanels Alt+Super+B Active");

    const auto mini = pinTheFrontWindow();
    ASSERT_TRUE(mini) << "Super+Alt+P pinned nothing while another client holds Super+Alt+T";
    xdotool({"key", "super+alt+b"});
    EXPECT_TRUE(display.waitUntil([&] { return !shown(*mini); })) << "Super+Alt+B hid nothing";
    xdotool({"key", "super+alt+b"});
    EXPECT_TRUE(display.waitUntil([&] { return shown(*mini); }));
    xcb_ungrab_key(other, t, display.root(), superAlt);
    display.roundTrip();
}

TEST_F(GlobalShortcutTest, TemporaryHideSetToModifiersAloneLastsAsLongAsTheyAreHeld) {
    // The server repeats held keys, as on a desktop.
    xcb_connection_t* c = display.connection();
    const std::uint32_t repeatOn = XCB_AUTO_REPEAT_MODE_ON;
    xcb_change_keyboard_control(c, XCB_KB_AUTO_REPEAT_MODE, &repeatOn);
    std::unique_ptr<xcb_get_keyboard_control_reply_t, decltype(&std::free)> control(
        xcb_get_keyboard_control_reply(c, xcb_get_keyboard_control(c), nullptr), &std::free);
    ASSERT_TRUE(control && control->global_auto_repeat == XCB_AUTO_REPEAT_MODE_ON);

    startQuillet();
    const auto mini = pinTheFrontWindow();
    ASSERT_TRUE(mini);
    // fn never reaches X11 programs, so temporary hide gets Ctrl+Alt+Shift, as a user would.
    const CommandResult set = shortcuts({"set", "temporaryHide", "ctrl+alt+shift"});
    EXPECT_EQ(set.exitCode, 0);
    EXPECT_TRUE(set.errorLines.empty()) << set.errorLines.front();
    EXPECT_EQ(listed("temporaryHide"), "temporaryHide Ctrl+Alt+Shift Active");

    xdotool({"keydown", "ctrl+alt"});
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(shown(*mini)) << "two of the three modifiers are not the binding";
    xdotool({"keydown", "shift"});
    EXPECT_TRUE(display.waitUntil([&] { return !shown(*mini); })) << "holding hid nothing";
    // Held past the repeat delay: the mini window never comes back in between.
    const auto until = std::chrono::steady_clock::now() + 1200ms;
    bool flickered = false;
    while (std::chrono::steady_clock::now() < until && !flickered) {
        flickered = shown(*mini);
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_FALSE(flickered) << "the mini window came back while the keys were held";

    xdotool({"keyup", "shift"});
    EXPECT_TRUE(display.waitUntil([&] { return shown(*mini); })) << "release did not show it";
    xdotool({"keyup", "ctrl+alt"});
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(shown(*mini)) << "letting go of the rest changes nothing";
}

} // namespace
} // namespace quillet::e2e
