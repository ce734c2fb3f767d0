/*
 * Tests the choice of an origin for a new mini window inside a screen's visible frame. The
 * expectations show a 24-point margin, a y axis that grows upwards, and new windows stacked 14
 * apart beside those already on the same screen, along the column or row that the direction picks.
 * When nothing fits, the window cascades from the direction's corner instead. Further tests cover
 * turning direction tokens into directions and picking a screen for a source by its centre. They
 * also cover picking a screen for a panel by its largest overlap.
 */
#include "core/placement/MiniWindowPlacement.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillet {
namespace {

using namespace MiniWindowPlacement;

// 1440 x 875 visible: the placement area is x 24 ... 1416, y 24 ... 851.
constexpr Rect visible{0, 0, 1440, 875};
// A 384 x 216 panel flush with the area's top-right corner has its origin at (1416 - 384, 851 -
// 216) = (1032, 635), which is where the alone cases expect it.
constexpr Size panel{384, 216};

// Filling the avoid list with copies of the whole visible frame leaves no free spot, which forces
// the fallback cascade; the copy count then sets how far the cascade steps.
std::vector<Rect> copies(const Rect& r, std::size_t n) {
    return std::vector<Rect>(n, r);
}

struct PlaceCase {
    std::string name;
    Rect visibleFrame;
    Size size;
    std::vector<Rect> avoiding;
    Direction direction;
    Point expected;
};

std::vector<PlaceCase> placeCases() {
    const Rect topRight{1032, 635, 384, 216};
    const Rect topLeft{24, 635, 384, 216};
    const Rect bottomLeft{24, 24, 384, 216};
    // The fallback offsets follow 28 × (1 + others mod 8): no others give 28, one gives 56, seven
    // give 224 and eight give 28 again. The 900-high case keeps its top edge at the area's top
    // (851 - 900 = -49) with no vertical offset. The 1300-wide case would start at 1416 - 1300 -
    // 224 = -108 and is pulled to the area's left edge at 24.
    return {
        {"right, alone: top-right corner of the area",
         visible,
         panel,
         {},
         Direction::right,
         {1032, 635}},
        {"bottom, alone: bottom-left corner", visible, panel, {}, Direction::bottom, {24, 24}},
        {"left, alone: top-left corner", visible, panel, {}, Direction::left, {24, 635}},
        {"top, alone: top-left corner", visible, panel, {}, Direction::top, {24, 635}},
        {"right, second: directly below the first, same right edge, 14 apart",
         visible,
         panel,
         {topRight},
         Direction::right,
         {1032, 635 - 216 - 14}},
        {"left, second: directly below the first",
         visible,
         panel,
         {topLeft},
         Direction::left,
         {24, 635 - 216 - 14}},
        {"top, second: right of the first in the same row",
         visible,
         panel,
         {topLeft},
         Direction::top,
         {24 + 384 + 14, 635}},
        {"bottom, second: right of the first in the bottom row",
         visible,
         panel,
         {bottomLeft},
         Direction::bottom,
         {24 + 384 + 14, 24}},
        {"right, a full column moves one column inwards",
         Rect{0, 0, 1440, 400},
         panel,
         {Rect{1032, 160, 384, 216}},
         Direction::right,
         {1032 - 384 - 14, 160}},
        {"a mini window on another screen is not avoided",
         visible,
         panel,
         {Rect{2000, 635, 384, 216}},
         Direction::right,
         {1032, 635}},
        // Nothing fits: a cascade from the direction's corner, 28 further per other mini window
        // on this screen, cycling after eight.
        {"fallback, no others (too tall to fit): offset 28",
         visible,
         Size{384, 900},
         {},
         Direction::right,
         {1416 - 384 - 28, 851 - 900}},
        {"fallback, one other: offset 56",
         visible,
         panel,
         copies(visible, 1),
         Direction::right,
         {1032 - 56, 635 - 56}},
        {"fallback, seven others: offset 224",
         visible,
         panel,
         copies(visible, 7),
         Direction::right,
         {1032 - 224, 635 - 224}},
        {"fallback, eight others: offset 28 again",
         visible,
         panel,
         copies(visible, 8),
         Direction::right,
         {1032 - 28, 635 - 28}},
        {"fallback, nine others: offset 56 again",
         visible,
         panel,
         copies(visible, 9),
         Direction::right,
         {1032 - 56, 635 - 56}},
        {"fallback bottom: from the bottom-left corner",
         visible,
         panel,
         copies(visible, 1),
         Direction::bottom,
         {24 + 56, 24 + 56}},
        {"fallback left: from the top-left corner",
         visible,
         panel,
         copies(visible, 1),
         Direction::left,
         {24 + 56, 635 - 56}},
        {"fallback is kept inside the area",
         visible,
         Size{1300, 216},
         copies(visible, 7),
         Direction::right,
         {24, 635 - 224}},
    };
}

TEST(MiniWindowPlacementTest, PlacedOrigin) {
    for (const auto& c : placeCases()) {
        SCOPED_TRACE(c.name);
        const Point origin = placedOrigin(c.visibleFrame, c.size, c.avoiding, c.direction);
        EXPECT_NEAR(origin.x, c.expected.x, 1e-9);
        EXPECT_NEAR(origin.y, c.expected.y, 1e-9);
    }
}

// The area is 851 - 24 = 827 high. Three panels take 3 × 216 + 2 × 14 = 676, giving tops at 635,
// 405 and 175. A fourth would need its origin at -55, below 24, so placement moves one column in,
// to 1032 - 384 - 14 = 634.
TEST(MiniWindowPlacementTest, PlacingInTurnFillsAColumnWithoutOverlap) {
    std::vector<Rect> placed;
    for (int i = 0; i < 6; ++i) {
        const Point origin = placedOrigin(visible, panel, placed, Direction::right);
        placed.push_back(Rect::from(origin, panel));
    }
    // Three fit in the right-hand column (827 high), the next three in the column left of it.
    EXPECT_EQ(placed[1].origin(), (Point{1032, 405}));
    EXPECT_EQ(placed[2].origin(), (Point{1032, 175}));
    EXPECT_EQ(placed[3].origin(), (Point{634, 635}));
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t j = i + 1; j < placed.size(); ++j)
            EXPECT_FALSE(placed[i].intersects(placed[j])) << i << " overlaps " << j;
}

TEST(MiniWindowPlacementTest, FlushCandidatesWithUnroundedSizesStillFit) {
    // 95.2 is not exact in binary; the corner candidate must not be judged outside the area.
    const Point origin = placedOrigin(visible, Size{95.2, 952 - 200}, {}, Direction::right);
    // The expected origin is flush with the area's right edge (1416) and top edge (851 - 752 =
    // 99), the same corner an exact size would get.
    EXPECT_NEAR(origin.x, 1416 - 95.2, 1e-9);
    EXPECT_NEAR(origin.y, 851 - 752, 1e-9);
}

// The four single-character tokens map to their directions, and any other token falls back to
// right.
TEST(MiniWindowPlacementTest, DirectionTokens) {
    EXPECT_EQ(directionFromToken("上"), Direction::top);
    EXPECT_EQ(directionFromToken("下"), Direction::bottom);
    EXPECT_EQ(directionFromToken("左"), Direction::left);
    EXPECT_EQ(directionFromToken("右"), Direction::right);
    EXPECT_EQ(directionFromToken("diagonal"), Direction::right);
}

struct ScreenCase {
    const char* name;
    Rect source; // window-server space
    std::optional<std::size_t> expected;
};

// Tracing the second case: its centre (1800, 850) in window-server space flipped about P = 900
// becomes (1800, 50), inside the second display's span of x 1440 ... 3360 and y -180 ... 900. In
// the same way, the third case's centre y of -650 becomes 1550, which lies on the third display.
TEST(MiniWindowPlacementTest, ScreenHoldingTheSourceCentre) {
    // P = 900. In screen space the second display sits right of the primary with its top
    // edge level with the primary's; the third is above the primary.
    const std::vector<Rect> screens = {
        {0, 0, 1440, 900},
        {1440, 900 - 1080, 1920, 1080},
        {0, 900, 1920, 1080},
    };
    const ScreenCase cases[] = {
        {"on the primary", {100, 100, 800, 600}, 0},
        {"a region on the second display", {1600, 700, 400, 300}, 1},
        {"a window above the primary (negative window-server y)", {100, -800, 400, 300}, 2},
        {"straddling: the centre decides", {1200, 100, 600, 400}, 1},
        {"on no screen", {5000, 5000, 100, 100}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(screenIndexHolding(screens, c.source, 900), c.expected);
    }
    EXPECT_EQ(screenIndexHolding({}, {0, 0, 10, 10}, 0), std::nullopt);
}

TEST(MiniWindowPlacementTest, ScreenAPanelIsOn) {
    const std::vector<Rect> screens = {{0, 0, 1440, 900}, {1440, 0, 1920, 1080}};
    EXPECT_EQ(screenIndexOverlapping(screens, {100, 100, 320, 180}), 0u);
    // The panel at x 1400 covers 40 points of the first screen and 280 of the second, so it goes
    // to the second. The one at 1280 covers 160 of each, and the tie goes to the lower index.
    EXPECT_EQ(screenIndexOverlapping(screens, {1400, 100, 320, 180}), 1u) << "mostly on the second";
    EXPECT_EQ(screenIndexOverlapping(screens, {1280, 100, 320, 180}), 0u) << "equal share: first";
    EXPECT_EQ(screenIndexOverlapping(screens, {-500, -500, 100, 100}), std::nullopt);
}

} // namespace
} // namespace quillet
