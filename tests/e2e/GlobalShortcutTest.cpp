// The global shortcuts of the running program, pressed as a person presses them (XTEST through
// xdotool) while another program's window is in front: the default keys pin that window, hide
// and show the mini windows and close them, and a temporary hide on modifiers alone hides the
// mini windows for as long as the modifiers are held.
#include "core/shortcuts/KeyModifiers.h"
#include "core/shortcuts/ShortcutBinding.h"
#include "core/shortcuts/ShortcutCommand.h"
#include "core/shortcuts/ShortcutPreferences.h"
#include "platform/linux/JsonPreferencesFile.h"
#include "tests/e2e/harness/QuilletProcess.h"
#include "tests/e2e/harness/TestClient.h"
#include "tests/e2e/harness/XTestDisplay.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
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

    // Quillet with the settings in `preferences` (keys and values as stored).
    void startQuillet(const std::vector<std::pair<std::string, PreferenceValue>>& preferences) {
        const auto file = settings / "quillet" / "preferences.json";
        std::filesystem::create_directories(file.parent_path());
        JsonPreferencesFile store(file);
        for (const auto& [key, value] : preferences)
            ASSERT_TRUE(store.set(key, value)) << key;
        // The later XDG_CONFIG_HOME wins: the program reads the settings written above.
        quillet = QuilletProcess::start(
            {}, {{"LANGUAGE", "en"}, {"XDG_CONFIG_HOME", settings.path().string()}});
        ASSERT_TRUE(quillet.waitForEmbeddedTrayIcon(display)) << "Quillet did not come up";
    }

    static void xdotool(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const auto result = runCommand(argv);
        EXPECT_EQ(result.exitCode, 0) << "xdotool failed: " << result.output;
    }

    // The test client in front, then Super+Alt+P.
    std::optional<xcb_window_t> pinTheFrontWindow() {
        xdotool({"windowactivate", "--sync", std::to_string(client.window())});
        EXPECT_TRUE(display.waitUntil([&] { return display.activeWindow() == client.window(); }));
        xdotool({"key", "super+alt+p"});
        return quillet.waitForMiniWindow(display);
    }

    bool shown(xcb_window_t window) { return display.isViewable(window); }

    XTestDisplay display;
    TestClient client;
    test::TemporaryDirectory settings{"quillet-shortcuts"};
    QuilletProcess quillet;
};

TEST_F(GlobalShortcutTest, DefaultKeysPinHideShowAndCloseTheMiniWindows) {
    startQuillet({});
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

TEST_F(GlobalShortcutTest, TemporaryHideOnModifiersAloneLastsAsLongAsTheyAreHeld) {
    // fn never reaches X11 programs, so temporary hide gets Ctrl+Alt+Shift, as a user would.
    const ShortcutBinding ctrlAltShift{
        std::nullopt, modifier::control | modifier::option | modifier::shift, "Ctrl+Alt+Shift"};
    startQuillet({{ShortcutPreferences::bindingKey(ShortcutCommand::temporaryHide),
                   *encodeShortcutBinding(ctrlAltShift)}});
    const auto mini = pinTheFrontWindow();
    ASSERT_TRUE(mini);

    xdotool({"keydown", "ctrl+alt"});
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(shown(*mini)) << "two of the three modifiers are not the binding";
    xdotool({"keydown", "shift"});
    EXPECT_TRUE(display.waitUntil([&] { return !shown(*mini); })) << "holding hid nothing";
    // Held a while: the mini window stays hidden, whatever repeats the server makes.
    std::this_thread::sleep_for(700ms);
    EXPECT_FALSE(shown(*mini));

    xdotool({"keyup", "shift"});
    EXPECT_TRUE(display.waitUntil([&] { return shown(*mini); })) << "release did not show it";
    xdotool({"keyup", "ctrl+alt"});
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(shown(*mini)) << "letting go of the rest changes nothing";
}

} // namespace
} // namespace quillet::e2e
