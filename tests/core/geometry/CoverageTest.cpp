/*
 * Checks isCoveredBy, which reports whether a target rectangle is wholly hidden by a list of cover
 * rectangles. The cases cover exact fits, one-pixel shortfalls, holes left between several covers,
 * overlapping covers, and empty or non-finite covers. An empty or non-finite target counts as
 * covered even with no covers.
 */
#include "core/geometry/Coverage.h"
#include "tests/support/NonFinite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

using test::inf;
using test::nan;

// The target spans x 100..500 and y 100..400, so a cover starting at x = 500 shares only an edge,
// and a cover ending at y = 399 leaves a row showing.
TEST(Coverage, ARectangleIsCoveredOnlyWhenNoPointOfItShows) {
    const Rect target{100, 100, 400, 300};
    const struct {
        std::string name;
        std::vector<Rect> covers;
        bool covered;
    } cases[] = {
        {"nothing above", {}, false},
        {"one larger window", {{0, 0, 1000, 1000}}, true},
        {"exactly the same area", {{100, 100, 400, 300}}, true},
        {"one pixel short on the right", {{100, 100, 399, 300}}, false},
        {"one pixel short at the bottom", {{0, 0, 1000, 399}}, false},
        {"a hole in the middle",
         {{100, 100, 400, 100}, {100, 300, 400, 100}, {100, 200, 150, 100}, {300, 200, 200, 100}},
         false},
        {"four quarters",
         {{100, 100, 200, 150}, {300, 100, 200, 150}, {100, 250, 200, 150}, {300, 250, 200, 150}},
         true},
        {"overlapping halves", {{0, 0, 350, 1000}, {250, 0, 1000, 1000}}, true},
        {"halves with a one-pixel gap", {{0, 0, 300, 1000}, {301, 0, 1000, 1000}}, false},
        {"a cross leaves the corners", {{0, 150, 1000, 100}, {250, 0, 100, 1000}}, false},
        {"only touching the edge", {{500, 100, 300, 300}}, false},
        {"empty and broken covers", {{0, 0, 0, 1000}, {0, 0, nan, 1000}, {0, 0, inf, inf}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isCoveredBy(target, c.covers), c.covered);
    }
}

TEST(Coverage, AGridOfSmallWindowsCoversWhatItTiles) {
    // Forty 50x30 tiles over a 400x150 target, then with one tile missing.
    std::vector<Rect> tiles;
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 8; ++column)
            tiles.push_back({column * 50.0, row * 30.0, 50, 30});
    const Rect target{0, 0, 400, 150};
    EXPECT_TRUE(isCoveredBy(target, tiles));
    // Tiles are pushed row by row, eight to a row, so index 17 is row 2, column 1: the tile at
    // (50, 60).
    tiles.erase(tiles.begin() + 17);
    EXPECT_FALSE(isCoveredBy(target, tiles));
}

TEST(Coverage, AnEmptyTargetHasNothingToShow) {
    // Zero width or a NaN origin leaves nothing that could show, so no covers are needed.
    EXPECT_TRUE(isCoveredBy({10, 10, 0, 20}, {}));
    EXPECT_TRUE(isCoveredBy({nan, 10, 20, 20}, {}));
}

} // namespace
} // namespace quillet
