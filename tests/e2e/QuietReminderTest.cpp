// The quiet reminder on a real desktop: switched on with `quillet defaults write` in the
// running program, a pinned window that stops changing gets the badge in the middle of its
// mini window after the configured time (although a still window sends no frames), a change
// of the window takes it away, and a minimised window never gets it.
#include "tests/e2e/harness/QuilletProcess.h"
#include "tests/e2e/harness/TestClient.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quillet::e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class QuietReminderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
        client = TestClient::start(display, {"--color", "ff0000", "--size", "640x360", "--pos",
                                             "60,80", "--title", "Still"});
        quillet = QuilletProcess::start({}, {{"LANGUAGE", "en"}});
        ASSERT_TRUE(quillet.waitForEmbeddedTrayIcon(display)) << "Quillet did not come up";
        mini = quillet.pinWindow(display, client.window());
        ASSERT_TRUE(mini) << "no mini window appeared";
        area = rootGeometry(display, *mini);
        ASSERT_TRUE(area);
        ASSERT_TRUE(display.waitUntil([&] { return pictureIs(0xff0000); }))
            << "the mini window does not show the window's red";
    }

    void defaultsWrite(const std::vector<std::string>& arguments) {
        std::vector<std::string> command{"defaults", "write"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const auto written = QuilletProcess::run(command, quillet.configHome());
        ASSERT_EQ(written.exitCode, 0) << written.output;
    }

    int centreX() const { return int(area->x + area->width / 2); }
    int centreY() const { return int(area->y + area->height / 2); }

    // The picture beside the badge, left of the middle where the badge (at most 190 wide)
    // never reaches in a mini window of this size.
    bool pictureIs(std::uint32_t rgb) {
        return XTestDisplay::isColour(display.pixelAt(int(area->x) + 12, centreY()), rgb);
    }

    // The badge: its checkmark's green in the upper half of the 78-pixel card at the middle
    // of the mini window, over a dark card.
    bool badgeShown() {
        int green = 0;
        for (int y = centreY() - 36; y <= centreY(); y += 2)
            for (int x = centreX() - 16; x <= centreX() + 16; x += 2) {
                const auto pixel = display.pixelAt(x, y);
                if (!pixel)
                    continue;
                const int r = int((*pixel >> 16) & 0xff);
                const int g = int((*pixel >> 8) & 0xff);
                const int b = int(*pixel & 0xff);
                if (std::abs(r - 107) < 30 && std::abs(g - 217) < 30 && std::abs(b - 143) < 30)
                    ++green;
            }
        const auto card = display.pixelAt(centreX() - 50, centreY() + 30);
        const bool dark = card && ((*card >> 8) & 0xff) < 70;
        return green >= 20 && dark;
    }

    XTestDisplay display;
    TestClient client;
    QuilletProcess quillet;
    std::optional<xcb_window_t> mini;
    std::optional<Rect> area;
};

TEST_F(QuietReminderTest, AStillWindowGetsTheBadgeAfterTheThresholdAndLosesItOnAChange) {
    ASSERT_GE(area->width, 300) << "the badge checks assume the default size";
    defaultsWrite({"quietReminderStillThreshold", "-float", "5"});
    EXPECT_FALSE(badgeShown()) << "a badge while the reminder is off";
    const auto switchedOn = Clock::now();
    defaultsWrite({"quietReminderEnabled", "-bool", "true"});

    // The count starts at the first tick after the switch, so not before 5 s, and the badge
    // comes at the first tick at or after 5 s.
    ASSERT_TRUE(display.waitUntil([&] { return badgeShown(); }, 12s))
        << "no badge over a window that stayed still";
    const double shownAfter = std::chrono::duration<double>(Clock::now() - switchedOn).count();
    std::printf("badge shown %.2f s after switching the reminder on (threshold 5 s)\n", shownAfter);
    EXPECT_GE(shownAfter, 4.9);
    EXPECT_LE(shownAfter, 8.0);
    EXPECT_TRUE(pictureIs(0xff0000)) << "the picture around the badge is the window's";
    const auto shot = saveScreenshot("quiet-reminder-badge");
    std::printf("screenshot of the badge: %s\n", shot.c_str());

    client.setColor(display, "00ff00");
    EXPECT_TRUE(display.waitUntil([&] { return pictureIs(0x00ff00) && !badgeShown(); }, 3s))
        << "the badge stayed after the window changed";
}

TEST_F(QuietReminderTest, AMinimisedWindowNeverGetsTheBadge) {
    defaultsWrite({"quietReminderStillThreshold", "-float", "5"});
    defaultsWrite({"quietReminderEnabled", "-bool", "true"});
    display.iconify(client.window());
    ASSERT_TRUE(display.waitUntil([&] { return !display.isViewable(client.window()); }))
        << "the window was not minimised";

    // Well past the threshold, the last picture stays in the mini window without a badge.
    const auto until = Clock::now() + 7500ms;
    while (Clock::now() < until) {
        ASSERT_FALSE(badgeShown()) << "a badge over a window that cannot change";
        std::this_thread::sleep_for(500ms);
    }
    EXPECT_TRUE(pictureIs(0xff0000)) << "the last picture is kept";
}

} // namespace
} // namespace quillet::e2e
