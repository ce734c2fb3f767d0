// Quillet's windows over everything, reached as a person reaches them: `quillet pin-region`
// and a drag pin the dragged part of a window; `quillet locate-cursor` flashes a ring around
// the pointer that clicks pass through; the pin button pins the window whose corner the
// pointer rests in, and `quillet defaults write hoverTriggerEnabled -bool false` switches it
// off in the running program.
#include "tests/e2e/harness/OverlayDriver.h"
#include "tests/e2e/harness/PressWatcher.h"
#include "tests/e2e/harness/QuilletProcess.h"
#include "tests/e2e/harness/TestClient.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quillet::e2e {
namespace {

using namespace std::chrono_literals;

// The pin button's window: the 76.8 x 51.2 button with an 8-pixel margin around it.
constexpr int buttonMargin = 8;
constexpr Size buttonWindow = {77 + 2 * buttonMargin, 52 + 2 * buttonMargin};

class OverlayCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
    }

    void startQuillet() {
        quillet = QuilletProcess::start({}, {{"LANGUAGE", "en"}});
        ASSERT_TRUE(quillet.waitForEmbeddedTrayIcon(display)) << "Quillet did not come up";
    }
    int run(const std::vector<std::string>& arguments) {
        const auto result = QuilletProcess::run(arguments, quillet.configHome());
        EXPECT_EQ(result.output, "");
        return result.exitCode;
    }
    // A shown override-redirect window of Quillet's of exactly this size.
    std::optional<xcb_window_t> overlayOfSize(Size size) {
        for (xcb_window_t window : shownOverrideRedirectWindows(display, quillet.pid())) {
            const auto at = rootGeometry(display, window);
            if (at && at->width == size.width && at->height == size.height)
                return window;
        }
        return std::nullopt;
    }
    std::optional<xcb_window_t> waitForOverlay(Size size, std::chrono::milliseconds timeout) {
        std::optional<xcb_window_t> found;
        display.waitUntil([&] { return (found = overlayOfSize(size)).has_value(); }, timeout);
        return found;
    }
    bool colourAt(int x, int y, std::uint32_t rgb) {
        return XTestDisplay::isColour(display.pixelAt(x, y), rgb);
    }

    XTestDisplay display;
    QuilletProcess quillet;
};

TEST_F(OverlayCommandsTest, PinRegionThenADragPinsTheDraggedPartOfTheWindow) {
    // Red on the left half, blue on the right: a picture of a part shows which part.
    TestClient client =
        TestClient::start(display, {"--color", "ff0000", "--right-color", "0000ff", "--size",
                                    "640x360", "--pos", "200,300", "--title", "Halves"});
    const auto area = rootGeometry(display, client.window());
    ASSERT_TRUE(area);
    startQuillet();
    movePointer(50, 1000);
    ASSERT_EQ(run({"pin-region"}), 0);
    const auto overlay = waitForOverlay({1920, 1080}, 10s);
    ASSERT_TRUE(overlay) << "no selection overlay over the screen";

    // 80 red columns and 160 blue ones, 180 rows: a 4:3 part, one third red.
    const int x0 = int(area->x) + 240;
    const int y0 = int(area->y) + 90;
    movePointer(x0, y0);
    pressButton();
    movePointer(x0 + 120, y0 + 90);
    movePointer(x0 + 240, y0 + 180);
    releaseButton();

    const auto mini = quillet.waitForMiniWindow(display);
    ASSERT_TRUE(mini) << "the drag pinned nothing";
    EXPECT_TRUE(display.waitUntil([&] { return !display.isViewable(*overlay); }))
        << "the overlay stayed";
    const auto shown = rootGeometry(display, *mini);
    ASSERT_TRUE(shown);
    EXPECT_NEAR(shown->width / shown->height, 240.0 / 180.0, 0.03)
        << shown->width << " x " << shown->height;
    // Across the middle row (below the toolbar's strip): red for the first third, then blue.
    const int y = int(shown->y + shown->height / 2 + 10);
    const auto across = [&](double fraction) { return int(shown->x + fraction * shown->width); };
    EXPECT_TRUE(display.waitUntil([&] { return colourAt(across(0.15), y, 0xff0000); }))
        << "the left third is not the window's red";
    EXPECT_TRUE(colourAt(across(0.28), y, 0xff0000));
    EXPECT_TRUE(colourAt(across(0.40), y, 0x0000ff)) << "the red reaches too far right";
    EXPECT_TRUE(colourAt(across(0.85), y, 0x0000ff)) << "the right part is not the blue";
    std::printf("screenshot of the region's mini window: %s\n",
                saveScreenshot("pin-region-mini-window").c_str());
}

TEST_F(OverlayCommandsTest, LocateCursorRingsThePointerLetsClicksThroughAndGoes) {
    TestClient client = TestClient::start(display, {"--color", "20a040", "--size", "500x400",
                                                    "--pos", "300,200", "--title", "Below"});
    const auto area = rootGeometry(display, client.window());
    ASSERT_TRUE(area);
    PressWatcher presses(client.window());
    ASSERT_TRUE(presses.isWatching());
    startQuillet();
    const int px = int(area->x) + 200;
    const int py = int(area->y) + 150;
    movePointer(px, py);

    ASSERT_EQ(run({"locate-cursor"}), 0);
    const auto ring = waitForOverlay({92, 92}, 3s);
    ASSERT_TRUE(ring) << "no ring";
    const auto seen = std::chrono::steady_clock::now();
    EXPECT_EQ(rootGeometry(display, *ring), (Rect{double(px - 46), double(py - 46), 92, 92}))
        << "not centred on the pointer";
    EXPECT_TRUE(colourAt(px, py, 0x20a040)) << "the ring hides the window in its middle";
    pressButton();
    releaseButton();
    EXPECT_TRUE(presses.waitForPress(2s)) << "the click did not pass through the ring";

    EXPECT_TRUE(display.waitUntil(
        [&] { return !display.exists(*ring) || !display.isViewable(*ring); }, 3s));
    const auto lasted = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - seen);
    std::printf("the ring was gone %lld ms after it was seen\n",
                static_cast<long long>(lasted.count()));
    EXPECT_LT(lasted, 1500ms);
}

TEST_F(OverlayCommandsTest, ThePinButtonPinsAWindowAndItsSettingSwitchesItOff) {
    TestClient client = TestClient::start(display, {"--color", "3060c0", "--size", "640x360",
                                                    "--pos", "600,450", "--title", "Target"});
    const auto area = rootGeometry(display, client.window());
    ASSERT_TRUE(area);
    startQuillet();
    const int cornerX = int(area->x + area->width) - 12;
    const int cornerY = int(area->y) + 12;
    const int bodyX = int(area->x) + 100;
    const int bodyY = int(area->y) + 200;
    // Away long enough for a few polls to see it, then back to the corner.
    const auto restInTheCorner = [&] {
        movePointer(bodyX, bodyY);
        std::this_thread::sleep_for(600ms);
        movePointer(cornerX, cornerY);
    };

    restInTheCorner();
    const auto button = waitForOverlay(buttonWindow, 5s);
    ASSERT_TRUE(button) << "no pin button in the corner";
    const auto at = rootGeometry(display, *button);
    ASSERT_TRUE(at);
    std::printf("screenshot of the pin button: %s\n",
                saveScreenshot("pin-button-in-quillet").c_str());
    clickAt(int(at->x + at->width / 2), int(at->y + at->height / 2));
    const auto mini = quillet.waitForMiniWindow(display);
    ASSERT_TRUE(mini) << "the click pinned nothing";
    EXPECT_TRUE(display.waitUntil([&] { return !overlayOfSize(buttonWindow); }))
        << "the button stayed after the click";

    ASSERT_EQ(run({"defaults", "write", "hoverTriggerEnabled", "-bool", "false"}), 0);
    restInTheCorner();
    EXPECT_FALSE(waitForOverlay(buttonWindow, 1500ms)) << "the button shows though switched off";

    ASSERT_EQ(run({"defaults", "delete", "hoverTriggerEnabled"}), 0);
    restInTheCorner();
    EXPECT_TRUE(waitForOverlay(buttonWindow, 5s)) << "switched on again, it does not show";
}

} // namespace
} // namespace quillet::e2e
