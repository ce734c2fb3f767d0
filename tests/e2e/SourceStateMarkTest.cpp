// The mark over a mini window whose source cannot be seen, on a real desktop (openbox): the
// source minimised with xdotool, sent to another desktop, or left behind when the user shows
// another desktop gets a small amber-glyph pill in the bottom-left corner over its last
// picture; brought back, the pill goes and the picture is live again without anyone touching
// the mini window.
#include "tests/e2e/harness/QuilletProcess.h"
#include "tests/e2e/harness/TestClient.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace quillet::e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class SourceStateMarkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
        showDesktop(0);
        client = TestClient::start(display, {"--color", "ff0000", "--size", "640x360", "--pos",
                                             "60,80", "--title", "Source"});
        quillet = QuilletProcess::start({}, {{"LANGUAGE", "en"}});
        ASSERT_TRUE(quillet.waitForEmbeddedTrayIcon(display)) << "Quillet did not come up";
        mini = quillet.pinWindow(display, client.window());
        ASSERT_TRUE(mini) << "no mini window appeared";
        area = rootGeometry(display, *mini);
        ASSERT_TRUE(area);
        ASSERT_TRUE(display.waitUntil([&] { return pictureIs(0xff0000); }))
            << "the mini window does not show the window's red";
        ASSERT_FALSE(markShown()) << "a live source is marked";
    }
    void TearDown() override { showDesktop(0); }

    void showDesktop(std::uint32_t desktop) {
        xdotool({"set_desktop", std::to_string(desktop)});
        ASSERT_TRUE(display.waitUntil([&] {
            return display.cardinals(display.root(), "_NET_CURRENT_DESKTOP") ==
                   std::vector<std::uint32_t>{desktop};
        }));
    }

    // The middle of the picture, far from the mark in its corner.
    bool pictureIs(std::uint32_t rgb) {
        return XTestDisplay::isColour(
            display.pixelAt(int(area->x + area->width / 2), int(area->y + area->height / 2)), rgb);
    }

    // The mark's amber glyph at the left end of the 22-pixel pill, 8 pixels in from the mini
    // window's bottom-left corner.
    bool markShown() {
        const int left = int(area->x) + 8 + 8;
        const int bottom = int(area->y + area->height) - 8;
        int amber = 0;
        for (int y = bottom - 22; y < bottom; ++y)
            for (int x = left; x < left + 12; ++x) {
                const auto pixel = display.pixelAt(x, y);
                if (!pixel)
                    continue;
                const int r = int((*pixel >> 16) & 0xff);
                const int g = int((*pixel >> 8) & 0xff);
                const int b = int(*pixel & 0xff);
                if (std::abs(r - 245) < 40 && std::abs(g - 166) < 40 && std::abs(b - 35) < 50)
                    ++amber;
            }
        return amber >= 6;
    }

    // Waits for the mark to come or go, and says how long that took.
    bool waitForMark(bool shown, const char* what) {
        const auto start = Clock::now();
        if (!display.waitUntil([&] { return markShown() == shown; }, 5s))
            return false;
        std::printf("mark %s %.0f ms after the source was %s\n", shown ? "shown" : "gone",
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count(), what);
        return true;
    }

    // The picture follows the window's colours again: live.
    void expectLive(const std::string& rgb, std::uint32_t value) {
        client.setColor(display, rgb);
        EXPECT_TRUE(display.waitUntil([&] { return pictureIs(value); }, 5s))
            << "the picture did not come back to life";
    }

    XTestDisplay display;
    TestClient client;
    QuilletProcess quillet;
    std::optional<xcb_window_t> mini;
    std::optional<Rect> area;
};

TEST_F(SourceStateMarkTest, MinimisingMarksTheLastPictureAndRestoringMakesItLiveAgain) {
    xdotool({"windowminimize", "--sync", std::to_string(client.window())});
    ASSERT_TRUE(waitForMark(true, "minimised")) << "no mark over a minimised source";
    EXPECT_TRUE(pictureIs(0xff0000)) << "the last picture stays";
    const auto shot = saveScreenshot("stale-minimised");
    std::printf("screenshot of the minimised state: %s\n", shot.c_str());

    xdotool({"windowactivate", "--sync", std::to_string(client.window())});
    ASSERT_TRUE(waitForMark(false, "restored")) << "the mark stayed after the restore";
    expectLive("00ff00", 0x00ff00);
}

TEST_F(SourceStateMarkTest, AnotherDesktopMarksThePictureUntilTheSourceIsShownAgain) {
    const std::string window = std::to_string(client.window());
    // The source moves away; the mini window stays on every desktop.
    xdotool({"set_desktop_for_window", window, "1"});
    ASSERT_TRUE(waitForMark(true, "sent to desktop 1")) << "no mark over a source elsewhere";
    EXPECT_TRUE(pictureIs(0xff0000));
    xdotool({"set_desktop_for_window", window, "0"});
    ASSERT_TRUE(waitForMark(false, "brought back")) << "the mark stayed";
    expectLive("0000ff", 0x0000ff);

    // The user goes to another desktop and leaves the source behind, then comes back.
    showDesktop(1);
    ASSERT_TRUE(waitForMark(true, "left on desktop 0"));
    EXPECT_TRUE(pictureIs(0x0000ff));
    showDesktop(0);
    ASSERT_TRUE(waitForMark(false, "shown again"));
    expectLive("ffff00", 0xffff00);

    // On every desktop, it is never elsewhere.
    xdotool({"set_desktop_for_window", window, "-1"});
    showDesktop(1);
    EXPECT_TRUE(display.waitUntil([&] { return display.isViewable(client.window()); }));
    expectLive("ff00ff", 0xff00ff);
    EXPECT_FALSE(markShown()) << "a sticky source is marked";
}

} // namespace
} // namespace quillet::e2e
