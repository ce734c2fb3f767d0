// The settings window of a running Quillet, driven as a person drives it (xdotool): opened by
// `quillet --settings` and by the tray menu, one window however often it is asked for; its
// switch and slider change what the running program reads; launch at login creates and
// removes the autostart entry; a shortcut recorded with real key presses is stored and works
// at once, and one that another command has is refused.
#include "tests/e2e/harness/QuilletProcess.h"
#include "tests/e2e/harness/TestClient.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillet::e2e {
namespace {

using namespace std::chrono_literals;

// Where the sidebar's tab buttons are, from the window's top-left corner.
constexpr int tabCentreX = 102;
constexpr int firstTabCentreY = 92 + 19;
constexpr int tabHeight = 42;

class SettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
    }

    void start(const std::vector<std::string>& arguments = {}) {
        quillet = QuilletProcess::start(arguments, {{"LANGUAGE", "en"}});
        ASSERT_TRUE(quillet.waitForEmbeddedTrayIcon(display)) << "Quillet did not come up";
    }

    CommandResult command(const std::vector<std::string>& arguments) {
        return QuilletProcess::run(arguments, quillet.configHome(), {{"LANGUAGE", "en"}});
    }

    std::vector<xcb_window_t> settingsWindows() {
        WindowQuery query;
        query.pid = quillet.pid();
        // Qt adds the application's name to every title on X11.
        query.title = "Quillet Settings — Quillet";
        std::vector<xcb_window_t> shown;
        for (xcb_window_t window : display.findWindows(query))
            if (display.isViewable(window))
                shown.push_back(window);
        return shown;
    }

    // The settings window's area once it is on screen and has the keyboard.
    std::optional<Rect> waitForSettings() {
        std::optional<Rect> area;
        display.waitUntil([&] {
            const auto windows = settingsWindows();
            if (windows.size() != 1)
                return false;
            area = settledGeometry(display, windows[0], 2s);
            const auto active = display.activeWindow();
            return area && active &&
                   display.topLevelAncestor(windows[0]) == display.topLevelAncestor(*active);
        });
        return area;
    }

    static void keys(const std::string& combination) {
        xdotool({"key", "--delay", "60", combination});
    }

    void clickTab(const Rect& window, int position) {
        clickAt(int(window.x) + tabCentreX, int(window.y) + firstTabCentreY + position * tabHeight);
    }

    // What `quillet defaults read key` prints, without its line end; empty when unset.
    std::string stored(const std::string& key) {
        const CommandResult result = command({"defaults", "read", key});
        std::string output = result.output;
        while (!output.empty() && output.back() == '\n')
            output.pop_back();
        return result.exitCode == 0 ? output : std::string();
    }

    XTestDisplay display;
    QuilletProcess quillet;
};

TEST_F(SettingsWindowTest, SettingsWhileRunningOpensOneWindowHoweverOftenAsked) {
    start();
    EXPECT_TRUE(settingsWindows().empty());
    for (int request = 0; request < 2; ++request) {
        const CommandResult result = command({"--settings"});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        const auto area = waitForSettings();
        ASSERT_TRUE(area) << "no settings window after request " << request + 1;
        EXPECT_EQ(settingsWindows().size(), 1u);
    }

    const auto area = waitForSettings();
    ASSERT_TRUE(area);
    // The three tabs the screenshots are kept of, for a look at them.
    saveScreenshot("settings-general");
    for (const auto& [position, name] :
         std::vector<std::pair<int, std::string>>{{2, "shortcuts"}, {7, "about"}}) {
        clickTab(*area, position);
        display.waitUntil([] { return false; }, 400ms);
        saveScreenshot("settings-" + name);
    }
}

TEST_F(SettingsWindowTest, SettingsAtStartOpensTheWindow) {
    start({"--settings"});
    EXPECT_TRUE(waitForSettings()) << "--settings at start opened no window";
}

TEST_F(SettingsWindowTest, TheTrayItemOpensTheWindow) {
    start();
    auto icon = quillet.waitForEmbeddedTrayIcon(display);
    ASSERT_TRUE(icon);
    const auto iconArea = rootGeometry(display, *icon);
    ASSERT_TRUE(iconArea);
    ASSERT_EQ(runCommand({"xdotool", "mousemove", "5", "900"}).exitCode, 0);
    clickAt(int(iconArea->x + iconArea->width / 2), int(iconArea->y + iconArea->height / 2));
    const auto popup = quillet.waitForPopup(display);
    ASSERT_TRUE(popup) << "no menu opened after a click on the tray icon";
    const auto menuArea = settledGeometry(display, *popup);
    ASSERT_TRUE(menuArea);
    // From the bottom: quit, a separator, close all, check for updates, then settings. Up
    // from the pointer-free menu walks the enabled items from the last one.
    for (const char* key : {"Up", "Up", "Up"})
        keys(key);
    keys("Return");
    EXPECT_TRUE(waitForSettings()) << "the tray's settings item opened no window";
}

TEST_F(SettingsWindowTest, TheSwitchAndTheSliderChangeWhatTheRunningProgramReads) {
    start({"--settings"});
    ASSERT_TRUE(waitForSettings());
    const std::filesystem::path entry = quillet.configHome() / "autostart" / "quillet.desktop";
    ASSERT_FALSE(std::filesystem::exists(entry));

    // The page's first control has the keyboard: the launch-at-login switch.
    keys("space");
    EXPECT_TRUE(display.waitUntil([&] { return std::filesystem::exists(entry); }))
        << "switching launch at login on wrote no autostart entry";
    keys("space");
    EXPECT_TRUE(display.waitUntil([&] { return !std::filesystem::exists(entry); }))
        << "switching it off left the entry";

    // Next, the switch that brings the pins back at start.
    keys("Tab");
    keys("space");
    EXPECT_TRUE(display.waitUntil([&] { return stored("restorePinsAtStart") == "false (bool)"; }))
        << stored("restorePinsAtStart");

    // Then the default size slider: its far end is 4x, 1280 points.
    EXPECT_EQ(stored("defaultMiniWindowWidth"), "");
    keys("Tab");
    keys("End");
    EXPECT_TRUE(display.waitUntil([&] {
        return stored("defaultMiniWindowWidth") == "1280 (float)";
    })) << stored("defaultMiniWindowWidth");
    keys("Home");
    EXPECT_TRUE(display.waitUntil([&] {
        return stored("defaultMiniWindowWidth") == "160 (float)";
    })) << stored("defaultMiniWindowWidth");

    // A change the command line makes shows in the open window and stays in effect.
    EXPECT_EQ(command({"defaults", "write", "previewDelay", "0.25"}).exitCode, 0);
    EXPECT_EQ(stored("previewDelay"), "0.25 (float)");
}

TEST_F(SettingsWindowTest, ARecordedShortcutIsStoredAndWorksAtOnce) {
    auto client = TestClient::start(display, {"--color", "2080ff", "--size", "480x270", "--pos",
                                              "100,100", "--title", "Front"});
    start({"--settings"});
    const auto area = waitForSettings();
    ASSERT_TRUE(area);
    clickTab(*area, 2);
    display.waitUntil([] { return false; }, 400ms);

    // Tab reaches the first recorder (pin the frontmost window); Space starts recording.
    keys("Tab");
    keys("space");
    // Alt+Super+B belongs to showing and hiding the mini windows: refused, nothing stored.
    keys("super+alt+b");
    display.waitUntil([] { return false; }, 300ms);
    saveScreenshot("settings-shortcut-refused");
    EXPECT_EQ(stored("shortcut.pinFrontmost"), "") << "a refused combination was stored";
    keys("super+alt+k");
    EXPECT_TRUE(display.waitUntil([&] { return !stored("shortcut.pinFrontmost").empty(); }))
        << "the recorded shortcut was not stored";
    // Super+Alt+K as the stored format has it, shown as the bytes of its JSON.
    std::string expected = "<";
    for (const unsigned char c :
         std::string(R"({"keyCode":40,"modifiersRaw":1572864,"keyLabel":"K"})")) {
        static constexpr char digits[] = "0123456789abcdef";
        expected += digits[c >> 4];
        expected += digits[c & 15];
    }
    expected += "> (data)";
    EXPECT_EQ(stored("shortcut.pinFrontmost"), expected);

    // Straight away a global shortcut: with the test client in front it pins it.
    keys("ctrl+w");
    EXPECT_TRUE(display.waitUntil([&] { return settingsWindows().empty(); }));
    xdotool({"windowactivate", "--sync", std::to_string(client.window())});
    EXPECT_TRUE(display.waitUntil([&] { return display.activeWindow() == client.window(); }));
    keys("super+alt+k");
    EXPECT_TRUE(quillet.waitForMiniWindow(display)) << "the new shortcut pinned nothing";
}

} // namespace
} // namespace quillet::e2e
