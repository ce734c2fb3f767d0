// The tray menu as a person meets it: a click on the status icon opens the menu, the menu grows
// in place to show a row per window with a live thumbnail, a click on a row pins that window
// as a mini window, and quitting from the menu still works while a mini window is open.
#include "tests/e2e/harness/QuilletProcess.h"
#include "tests/e2e/harness/TestClient.h"
#include "tests/e2e/harness/TestProcess.h"
#include "tests/e2e/harness/XTestDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace quillet::e2e {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t red = 0xd02020;
constexpr std::uint32_t blue = 0x2050d0;
// The thumbnail's middle, from the row's left edge (84 x 46 at x = 12), and the row's height.
constexpr int thumbnailCentreX = 12 + 42;
constexpr int rowHeight = 60;

// The first y inside `area` at which column `x` shows `rgb`.
std::optional<int> rowOfColour(XTestDisplay& display, const Rect& area, int x, std::uint32_t rgb) {
    for (int y = int(area.y); y < int(area.y + area.height); y += 2)
        if (XTestDisplay::isColour(display.pixelAt(x, y), rgb))
            return y;
    return std::nullopt;
}

TEST(TrayMenuTest, TheMenuGrowsToShowTheWindowsARowPinsItsWindowAndQuitStillQuits) {
    XTestDisplay display;
    ASSERT_TRUE(display.isConnected()) << "no X display; run inside scripts/xsession run";
    auto alpha = TestClient::start(display, {"--color", "d02020", "--size", "480x300", "--pos",
                                             "500,300", "--title", "Alpha"});
    auto beta = TestClient::start(display, {"--color", "2050d0", "--size", "480x300", "--pos",
                                            "1100,500", "--title", "Beta"});
    auto quillet = QuilletProcess::start({}, {{"LANGUAGE", "en"}});
    auto icon = quillet.waitForEmbeddedTrayIcon(display);
    ASSERT_TRUE(icon) << "the status icon never embedded in the tray";
    auto iconArea = rootGeometry(display, *icon);
    ASSERT_TRUE(iconArea);

    clickAt(int(iconArea->x + iconArea->width / 2), int(iconArea->y + iconArea->height / 2));
    auto popup = quillet.waitForPopup(display);
    ASSERT_TRUE(popup) << "no menu opened after a click on the tray icon";

    // The list arrives while the menu is open: the same popup grows to hold both rows, and
    // their thumbnails show the windows' colours.
    std::optional<Rect> area;
    std::optional<int> alphaRow;
    std::optional<int> betaRow;
    const bool shown = display.waitUntil([&] {
        area = rootGeometry(display, *popup);
        if (!area || area->height < 2 * rowHeight)
            return false;
        const int column = int(area->x) + thumbnailCentreX;
        alphaRow = rowOfColour(display, *area, column, red);
        betaRow = rowOfColour(display, *area, column, blue);
        return alphaRow && betaRow;
    });
    saveScreenshot("tray-menu-rows");
    ASSERT_TRUE(shown) << "the open menu never showed both windows' thumbnails";
    EXPECT_TRUE(display.isViewable(*popup));
    EXPECT_GE(area->width, 450) << "rows are 450 wide";
    EXPECT_GE(area->y, iconArea->y + iconArea->height) << "the menu opens below the tray";
    EXPECT_LE(area->y + area->height, 1080) << "the grown menu stays on the screen";
    EXPECT_LT(*alphaRow, *betaRow) << "rows in the catalog's order";
    EXPECT_GE(*betaRow - *alphaRow, rowHeight - 10);

    // The pointer on Beta's row highlights it: the gap between thumbnail and title changes
    // from the menu's background to the highlight.
    const int gapX = int(area->x) + 102;
    const int gapY = *betaRow + 20;
    const auto background = display.pixelAt(gapX, gapY);
    ASSERT_TRUE(background);
    const auto moved = runCommand(
        {"xdotool", "mousemove", "--sync", std::to_string(gapX + 150), std::to_string(gapY)});
    ASSERT_EQ(moved.exitCode, 0);
    EXPECT_TRUE(display.waitUntil([&] { return display.pixelAt(gapX, gapY) != background; }))
        << "the row under the pointer is not highlighted";
    saveScreenshot("tray-menu-highlight");

    // A click on Alpha's row (on its title, away from the thumbnail) pins it.
    clickAt(int(area->x + 250), *alphaRow + 10);
    const auto mini = quillet.waitForMiniWindow(display);
    ASSERT_TRUE(mini) << "no mini window appeared";
    EXPECT_TRUE(display.waitUntil([&] { return !display.isViewable(*popup); }))
        << "the menu stayed open";
    auto miniArea = rootGeometry(display, *mini);
    ASSERT_TRUE(miniArea);
    const int cx = int(miniArea->x + miniArea->width / 2);
    const int cy = int(miniArea->y + miniArea->height / 2 + 20); // below the toolbar strip
    EXPECT_TRUE(display.waitUntil([&] {
        return XTestDisplay::isColour(display.pixelAt(cx, cy), red);
    })) << "the mini window is not Alpha's";

    // With the mini window open, "Quit Quillet" (the menu's last item) still ends Quillet.
    clickAt(int(iconArea->x + iconArea->width / 2), int(iconArea->y + iconArea->height / 2));
    popup = quillet.waitForPopup(display);
    ASSERT_TRUE(popup);
    ASSERT_TRUE(display.waitUntil([&] {
        area = rootGeometry(display, *popup);
        return area && rowOfColour(display, *area, int(area->x) + thumbnailCentreX, blue);
    })) << "the menu did not show the list again";
    clickAt(int(area->x + area->width / 2), int(area->y + area->height - 12));
    const auto exitCode = quillet.processHandle().waitForExit(10s);
    ASSERT_TRUE(exitCode) << "Quillet did not quit while a mini window was open";
    EXPECT_EQ(*exitCode, 0);
}

} // namespace
} // namespace quillet::e2e
