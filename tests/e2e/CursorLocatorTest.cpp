// The cursor locator's ring on the real X server: centred on the pointer, over everything,
// showing the window below through its middle, letting a click through to that window, and
// gone within 1.5 s.
#include "tests/e2e/harness/OverlayDriver.h"
#include "tests/e2e/harness/PressWatcher.h"
#include "tests/e2e/harness/QuilletProcess.h"
#include "tests/e2e/harness/TestClient.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

namespace quillet::e2e {
namespace {

using namespace std::chrono_literals;

// Each test runs twice; the parameter chooses whether a compositor runs, and the ring must pass
// the same checks either way.
class CursorLocatorTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
        // The compositor starts before the client window and lives in `compositor` until the
        // fixture is destroyed.
        if (GetParam())
            compositor = std::make_unique<Compositor>(display);
        client = TestClient::start(display, {"--color", "20a040", "--size", "500x400", "--pos",
                                             "300,200", "--title", "Below"});
        area = rootGeometry(display, client.window());
        ASSERT_TRUE(area);
        // Waits for the client's green at the pointer's spot, so the ring's later pixel check
        // compares against a drawn window rather than an empty screen.
        ASSERT_TRUE(display.waitUntil([&] {
            return XTestDisplay::isColour(display.pixelAt(pointerX(), pointerY()), 0x20a040);
        }));
    }

    // The pointer sits 200 right and 150 down from the client's top-left, inside its 500x400 area;
    // a client placed at 300,200 puts it at 500,350.
    int pointerX() const { return int(area->x) + 200; }
    int pointerY() const { return int(area->y) + 150; }

    XTestDisplay display;
    std::unique_ptr<Compositor> compositor;
    TestClient client;
    std::optional<Rect> area;
};

TEST_P(CursorLocatorTest, ARingAroundThePointerThatClicksPassAndThatGoesAway) {
    PressWatcher presses(client.window());
    ASSERT_TRUE(presses.isWatching());
    movePointer(pointerX(), pointerY());
    OverlayDriver driver = OverlayDriver::start({"locate-cursor"});
    const auto ring = driver.waitForWindow("ring");
    ASSERT_TRUE(ring);
    // Timing starts when the ring is found, so `lasted` measures how long it was on screen, not
    // the driver's start-up.
    const auto shown = std::chrono::steady_clock::now();
    EXPECT_TRUE(display.isViewable(*ring));
    EXPECT_TRUE(isOverrideRedirect(display, *ring));
    // A 92-pixel square centred on the pointer starts 46 pixels up and left: for a pointer at
    // 500,350 that is 454,304.
    EXPECT_EQ(rootGeometry(display, *ring),
              (Rect{double(pointerX() - 46), double(pointerY() - 46), 92, 92}));
    // Its middle shows the window below, not a black square.
    EXPECT_TRUE(XTestDisplay::isColour(display.pixelAt(pointerX(), pointerY()), 0x20a040));
    // The pointer is still at the ring's centre, so the press must reach the client's window for
    // `presses` to see it.
    pressButton();
    releaseButton();
    EXPECT_TRUE(presses.waitForPress(2s)) << "the click did not pass through the ring";
    std::printf("screenshot of the ring: %s\n",
                saveScreenshot(GetParam() ? "cursor-ring-composited" : "cursor-ring").c_str());

    // Only after the driver reports "gone" and the ring is unmapped or destroyed is the elapsed
    // time read.
    EXPECT_TRUE(driver.waitFor("gone", 3s));
    EXPECT_TRUE(
        display.waitUntil([&] { return !display.exists(*ring) || !display.isViewable(*ring); }));
    const auto lasted = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - shown);
    std::printf("the ring was gone %lld ms after it showed\n",
                static_cast<long long>(lasted.count()));
    EXPECT_LT(lasted, 1500ms) << "it should go after 0.9 s";
}

INSTANTIATE_TEST_SUITE_P(CompositorOrNot, CursorLocatorTest, ::testing::Bool(),
                         [](const auto& info) {
                             // These names become the test instances' suffixes.
                             return info.param ? "WithACompositor" : "WithoutACompositor";
                         });

} // namespace
} // namespace quillet::e2e
