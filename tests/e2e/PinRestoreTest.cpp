// Remembered pins across a restart of Quillet, on the real X server: xclock and a region of
// an xterm come back where they were and at their size; a pin whose window is not open waits
// for it, and becomes a live mini window once the window opens.
#include "tests/e2e/harness/OverlayDriver.h"
#include "tests/e2e/harness/QuilletProcess.h"
#include "tests/e2e/harness/XTestDisplay.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace quillet::e2e {
namespace {

using namespace std::chrono_literals;

// Each test gets one state folder, stateHome, that lives as long as the fixture, so the pins one
// Quillet start writes are read by the next start in the same test; quillet is replaced on each
// start and quit, and as the last member it is destroyed before the folder.
class PinRestoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
    }

    // Quillet with the remembered pins in this test's own state folder, kept across starts.
    void startQuillet() {
        // XDG_STATE_HOME sends Quillet's remembered pins into stateHome, where pinsFile expects
        // them under quillet/pins.json.
        quillet = QuilletProcess::start(
            {}, {{"LANGUAGE", "en"}, {"XDG_STATE_HOME", stateHome.path().string()}});
        ASSERT_TRUE(quillet.waitForEmbeddedTrayIcon(display)) << "Quillet did not come up";
    }
    // SIGTERM: the orderly quit.
    void quitQuillet() { quillet = QuilletProcess(); }
    std::filesystem::path pinsFile() const { return stateHome.path() / "quillet" / "pins.json"; }

    // A window counts as up only once one owned by the process's pid is viewable; a timeout
    // records a failure with EXPECT, because gtest's ASSERT cannot be used in a function that
    // returns a value.
    TestProcess startClient(const std::vector<std::string>& argv, xcb_window_t& window) {
        TestProcess client = TestProcess::start(argv, false);
        std::optional<xcb_window_t> found;
        EXPECT_TRUE(display.waitUntil([&] {
            found = display.findWindow({.pid = client.pid(), .wmClass = {}, .title = {}});
            return found && display.isViewable(*found);
        })) << argv.front()
            << " did not come up";
        // On a timeout the window stays XCB_NONE, which the callers' ASSERT_NE checks catch.
        window = found.value_or(XCB_NONE);
        return client;
    }

    // Quillet's viewable managed windows (its mini windows), by their place.
    std::vector<Rect> miniWindows() {
        std::vector<Rect> frames;
        WindowQuery ours;
        ours.pid = quillet.pid();
        for (xcb_window_t window : display.findWindows(ours))
            if (display.isViewable(window))
                if (const auto at = rootGeometry(display, window))
                    frames.push_back(*at);
        // Sorting by x, then y, gives the same order on every call, whatever order findWindows
        // returns, so before[i] and after[i] below describe the same pin.
        std::ranges::sort(frames, [](const Rect& a, const Rect& b) {
            return std::tie(a.x, a.y) < std::tie(b.x, b.y);
        });
        return frames;
    }
    bool waitForMiniWindows(std::size_t count) {
        // The count must match exactly, so a window that is left over or doubled fails the wait as
        // surely as a missing one.
        return display.waitUntil([&] { return miniWindows().size() == count; }, 10s);
    }

    std::string pinsListing() {
        // The `pins` command runs against the running Quillet's configHome; its text also serves
        // as the failure message when a wait fails.
        const auto result = QuilletProcess::run({"pins"}, quillet.configHome());
        EXPECT_EQ(result.exitCode, 0);
        return result.output;
    }

    XTestDisplay display;
    test::TemporaryDirectory stateHome{"quillet-e2e-state"};
    QuilletProcess quillet;
};

TEST_F(PinRestoreTest, AWindowAndARegionComeBackWhereTheyWereAfterARestart) {
    xcb_window_t clock = XCB_NONE;
    xcb_window_t terminal = XCB_NONE;
    TestProcess xclock =
        startClient({"xclock", "-geometry", "200x200+60+60", "-update", "1"}, clock);
    TestProcess xterm = startClient({"xterm", "-geometry", "80x24+500+300"}, terminal);
    ASSERT_NE(clock, XCB_NONE);
    ASSERT_NE(terminal, XCB_NONE);
    const auto terminalArea = rootGeometry(display, terminal);
    ASSERT_TRUE(terminalArea);
    startQuillet();

    ASSERT_TRUE(quillet.pinWindow(display, clock));
    movePointer(50, 1000);
    ASSERT_EQ(QuilletProcess::run({"pin-region"}, quillet.configHome()).exitCode, 0);
    // The overlay is not waited for here, as it is in the other tests, so the sleep gives it time
    // to cover the screen before the drag starts.
    std::this_thread::sleep_for(500ms);
    // The drag spans 200 x 120 pixels inside the xterm, starting 20 pixels in from its top-left
    // corner, with one step halfway so the selection follows a real motion.
    const int x0 = int(terminalArea->x) + 20;
    const int y0 = int(terminalArea->y) + 20;
    movePointer(x0, y0);
    pressButton();
    movePointer(x0 + 100, y0 + 60);
    movePointer(x0 + 200, y0 + 120);
    releaseButton();
    ASSERT_TRUE(waitForMiniWindows(2)) << "the region was not pinned";
    const std::vector<Rect> before = miniWindows();
    // The list is written once the changes settle.
    ASSERT_TRUE(display.waitUntil([&] { return std::filesystem::exists(pinsFile()); }, 5s));
    // Masking with perms::all keeps only the permission bits, so any group or other bit, or a
    // missing owner bit, fails this check.
    EXPECT_EQ(std::filesystem::status(pinsFile()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // The second start reads the pins.json the first one wrote, since both starts use the same
    // stateHome.
    quitQuillet();
    startQuillet();

    ASSERT_TRUE(waitForMiniWindows(2)) << pinsListing();
    const std::vector<Rect> after = miniWindows();
    // The loop walks before's count; the wait for two windows just above keeps after at least that
    // long.
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(after[i].x, before[i].x, 2) << i;
        EXPECT_NEAR(after[i].y, before[i].y, 2) << i;
        EXPECT_NEAR(after[i].width, before[i].width, 2) << i;
        EXPECT_NEAR(after[i].height, before[i].height, 2) << i;
    }
    const std::string listing = pinsListing();
    // The runs of spaces match the listing's columns, so both the state and the kind of pin must
    // match.
    EXPECT_NE(listing.find("live    window"), std::string::npos) << listing;
    EXPECT_NE(listing.find("live    region"), std::string::npos) << listing;
}

TEST_F(PinRestoreTest, APinWhoseWindowIsClosedWaitsAndReattachesWhenItOpens) {
    xcb_window_t clock = XCB_NONE;
    std::optional<TestProcess> xclock;
    // Holding xclock in an optional lets the test stop it, drop it, and later emplace a fresh
    // process in the same variable.
    xclock.emplace(startClient({"xclock", "-geometry", "200x200+60+60", "-update", "1"}, clock));
    startQuillet();
    ASSERT_TRUE(quillet.pinWindow(display, clock));
    ASSERT_TRUE(display.waitUntil([&] { return std::filesystem::exists(pinsFile()); }, 5s));
    const Rect pinned = miniWindows().at(0);

    quitQuillet();
    // The clock closes only after Quillet has quit, so the restarted Quillet restores a pin whose
    // window is missing.
    xclock->stop();
    xclock.reset();
    startQuillet();

    ASSERT_TRUE(waitForMiniWindows(1)) << "no waiting mini window";
    const Rect waiting = miniWindows().at(0);
    EXPECT_NEAR(waiting.x, pinned.x, 2);
    EXPECT_NEAR(waiting.y, pinned.y, 2);
    EXPECT_NE(pinsListing().find("waiting window  XClock"), std::string::npos) << pinsListing();
    // The waiting panel is dark; xclock's face is white.
    const int cx = int(waiting.x + waiting.width / 2);
    // The sample is 80% of the way down the mini window, a point the white face covers once the
    // clock shows.
    const int cy = int(waiting.y + waiting.height * 0.8);
    EXPECT_FALSE(XTestDisplay::isColour(display.pixelAt(cx, cy), 0xffffff));
    const auto shot = saveScreenshot("pins-waiting");
    // A failed copy of the screenshot is ignored and does not fail the test.
    std::error_code ignored;
    std::filesystem::copy_file(shot, "/tmp/pins-waiting.png",
                               std::filesystem::copy_options::overwrite_existing, ignored);
    std::printf("screenshot of the waiting pin: %s\n", shot.c_str());

    // The new xclock uses the same geometry and is a new X window.
    xclock.emplace(startClient({"xclock", "-geometry", "200x200+60+60", "-update", "1"}, clock));
    ASSERT_TRUE(display.waitUntil(
        [&] { return pinsListing().find("live    window") != std::string::npos; }, 10s))
        << pinsListing();
    EXPECT_TRUE(display.waitUntil(
        [&] { return XTestDisplay::isColour(display.pixelAt(cx, cy), 0xffffff); }, 5s))
        << "the mini window does not show the clock's face";
    // The pin comes back to life in the waiting mini window itself: one window, not two.
    EXPECT_EQ(miniWindows().size(), 1u);
}

} // namespace
} // namespace quillet::e2e
