/*
 * Tests the mini-window sizing helpers: the first size from a source's shape and a default width,
 * the minimum size, width bounds for a requested resize, the frame after a resize or a change of
 * source shape, and the frame while a handle is dragged. Across these tables the shape is clamped
 * to between 1:10 and 10:1, widths stay within 160 ... 1280 unless a screen is smaller, and a
 * visible frame bounds the size less a margin. Frames use a y axis that grows upwards, so "keeping
 * the top edge" means keeping y + height.
 */
#include "core/placement/MiniWindowSizing.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillet {
namespace {

using namespace MiniWindowSizing;

void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.width, expected.width, 1e-9);
    EXPECT_NEAR(actual.height, expected.height, 1e-9);
}

struct InitialCase {
    const char* name;
    Size source;
    double defaultWidth;
    std::optional<Rect> visibleFrame;
    Size expected;
};

const InitialCase initialCases[] = {
    {"the default width when the screen has room",
     {1600, 900},
     384,
     Rect{0, 0, 1440, 875},
     {384, 216}},
    {"a very tall source is clamped to 1:10 and bounded by the screen height (no lower bound)",
     {10, 1000},
     384,
     Rect{0, 0, 1440, 1000},
     {95.2, 952}},
    {"a very wide source is clamped to 10:1", {10000, 10}, 384, Rect{0, 0, 1440, 875}, {384, 38.4}},
    {"a narrow visible frame bounds the width",
     {800, 600},
     1280,
     Rect{0, 0, 848, 2000},
     {800, 600}},
    {"a low visible frame bounds the width through the shape",
     {800, 400},
     1280,
     Rect{0, 0, 2000, 448},
     {800, 400}},
    {"without a screen the default width stands", {800, 600}, 500, std::nullopt, {500, 375}},
    {"a visible frame no larger than the margin bounds nothing",
     {800, 600},
     384,
     Rect{0, 0, 1440, 30},
     {384, 288}},
    {"a source less than a point high counts as one point high",
     {50, 0.5},
     384,
     std::nullopt,
     {384, 38.4}},
};

TEST(MiniWindowSizingTest, InitialSize) {
    for (const auto& c : initialCases) {
        SCOPED_TRACE(c.name);
        const Size size = initialSize(c.source, c.defaultWidth, c.visibleFrame);
        EXPECT_NEAR(size.width, c.expected.width, 1e-9);
        EXPECT_NEAR(size.height, c.expected.height, 1e-9);
    }
}

// The expected minimum is 160 wide, with the height equal to 160 divided by the clamped shape but
// never below 60. At 16:9 that gives 90. At 4:1, 40 is raised to 60. At 1:100 the shape is first
// clamped to 1:10, giving 1600.
TEST(MiniWindowSizingTest, MinimumSizeKeepsSixtyPointsAndTheClampedShape) {
    const struct {
        double aspect;
        Size expected;
    } cases[] = {
        {16.0 / 9.0, {160, 90}},
        {4.0, {160, 60}},
        // 160 x 16,000 for a 1:100 source would fit no screen; the shape is clamped to 1:10.
        {0.01, {160, 1600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aspect);
        const Size size = minimumSize(c.aspect);
        EXPECT_NEAR(size.width, c.expected.width, 1e-9);
        EXPECT_NEAR(size.height, c.expected.height, 1e-9);
    }
}

struct ResizeCase {
    const char* name;
    double requested;
    double aspect;
    std::optional<Rect> visibleFrame;
    double expectedWidth;
};

// These cases leave a 40-point margin. An 800-wide frame allows 760. A 400-high frame allows 360,
// which at 16:9 is a width of 640. A 150-wide frame gives 110, below the usual 160 floor. An empty
// frame falls back to the 160 ... 1280 range.
const ResizeCase resizeCases[] = {
    {"4x on a small screen: the largest width within the frame less 40, by width", 1280, 16.0 / 9,
     Rect{0, 0, 800, 1000}, 760},
    {"4x on a small screen: the largest width within the frame less 40, by height", 1280, 16.0 / 9,
     Rect{0, 0, 1440, 400}, 360 * 16.0 / 9},
    {"0.5x gives 160", 160, 16.0 / 9, Rect{0, 0, 1440, 900}, 160},
    {"below the minimum gives 160", 50, 1, Rect{0, 0, 1440, 900}, 160},
    {"a screen smaller than the minimum wins over it", 160, 1, Rect{0, 0, 150, 900}, 110},
    {"without a screen at most 1280", 2000, 1, std::nullopt, 1280},
    {"without a screen at least 160", 20, 1, std::nullopt, 160},
    {"an empty visible frame counts as no screen", 2000, 1, Rect{0, 0, 0, 0}, 1280},
};

TEST(MiniWindowSizingTest, ResizeBoundsTheWidth) {
    for (const auto& c : resizeCases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(resizedWidth(c.requested, c.aspect, c.visibleFrame), c.expectedWidth, 1e-9);
    }
}

TEST(MiniWindowSizingTest, ResizeKeepsTheTopLeftCorner) {
    const Rect current{100, 500, 320, 180};
    const Rect resized = resizedFrame(current, 640, 16.0 / 9, Rect{0, 0, 1440, 900});
    // The top edge at 500 + 180 = 680 is kept, so the 640 x 360 result starts at y 680 - 360 =
    // 320.
    expectRect(resized, {100, 680 - 360, 640, 360});
}

struct AspectChangeCase {
    const char* name;
    Rect current;
    double newAspect;
    std::optional<Rect> visibleFrame;
    Rect expected;
};

// The top edge stays at 400 + 216 = 616. At 2:1 the width 384 gives a height of 192. At 1:2 the
// height is capped at 500 - 40 = 460, so the width is 230. At 1:5 the 160 floor wins and the
// height grows to 800, taller than the screen. The width never grows: 200 wide at 4:1 stays 200.
const AspectChangeCase aspectChangeCases[] = {
    {"a wider source keeps the width and the top edge",
     {100, 400, 384, 216},
     2.0,
     Rect{0, 0, 1440, 900},
     {100, 424, 384, 192}},
    {"a much taller source is bounded by the screen height",
     {100, 400, 384, 216},
     0.5,
     Rect{0, 0, 1440, 500},
     {100, 616 - 460, 230, 460}},
    {"never narrower than 160",
     {100, 400, 384, 216},
     0.2,
     Rect{0, 0, 1440, 500},
     {100, 616 - 800, 160, 800}},
    {"without a screen the width stays", {0, 0, 300, 200}, 3.0, std::nullopt, {0, 100, 300, 100}},
    {"an empty visible frame counts as no screen",
     {0, 0, 300, 200},
     3.0,
     Rect{0, 0, 0, 0},
     {0, 100, 300, 100}},
    {"never wider than the panel was",
     {0, 0, 200, 100},
     4.0,
     Rect{0, 0, 1440, 900},
     {0, 50, 200, 50}},
};

TEST(MiniWindowSizingTest, FrameForAspectRatioChange) {
    for (const auto& c : aspectChangeCases) {
        SCOPED_TRACE(c.name);
        expectRect(frameForAspectRatioChange(c.current, c.newAspect, c.visibleFrame), c.expected);
    }
}

// dx and dy are pointer motion with y growing upwards, so dragging down is a negative dy. A corner
// turns both components into a requested width and keeps the larger: at 16:9, dx 32 asks for 352,
// while dy -90 asks for a height of 270, which is a width of 480. A left or right side uses only
// dx, and a top or bottom side only dy.
struct DragCase {
    const char* name;
    ResizeHandle handle;
    double dx;
    double dy;
    Rect expected;
};

// A 320 x 180 panel at (100, 100) in screen space; aspect 16:9.
const DragCase dragCases[] = {
    {"bottom-right outwards grows it, the top-left corner stays",
     ResizeHandle::bottomRight,
     160,
     0,
     {100, 280 - 270, 480, 270}},
    {"dragging down alone also grows it",
     ResizeHandle::bottomRight,
     0,
     -90,
     {100, 280 - 270, 480, 270}},
    {"the larger request wins", ResizeHandle::bottomRight, 32, -90, {100, 280 - 270, 480, 270}},
    {"top-left outwards keeps the bottom-right corner",
     ResizeHandle::topLeft,
     -160,
     0,
     {420 - 480, 100, 480, 270}},
    {"top-right upwards keeps the bottom-left corner",
     ResizeHandle::topRight,
     0,
     90,
     {100, 100, 480, 270}},
    {"bottom-left outwards keeps the top-right corner",
     ResizeHandle::bottomLeft,
     -160,
     0,
     {420 - 480, 280 - 270, 480, 270}},
    {"never below the minimum size",
     ResizeHandle::bottomRight,
     -300,
     170,
     {100, 280 - 90, 160, 90}},
    {"the right edge follows the pointer across, the top-left corner stays",
     ResizeHandle::right,
     160,
     0,
     {100, 280 - 270, 480, 270}},
    {"a side follows only the pointer's horizontal motion",
     ResizeHandle::right,
     0,
     -90,
     {100, 100, 320, 180}},
    {"the left edge keeps the right edge and the top",
     ResizeHandle::left,
     -160,
     40,
     {420 - 480, 280 - 270, 480, 270}},
    {"the top edge upwards keeps the bottom and the left edge",
     ResizeHandle::top,
     50,
     90,
     {100, 100, 480, 270}},
    {"the bottom edge downwards keeps the top and the left edge",
     ResizeHandle::bottom,
     -50,
     -90,
     {100, 280 - 270, 480, 270}},
    {"an edge never goes below the minimum size either",
     ResizeHandle::left,
     400,
     0,
     {420 - 160, 280 - 90, 160, 90}},
};

TEST(MiniWindowSizingTest, DraggingAnEdgeOrACornerKeepsTheShape) {
    for (const auto& c : dragCases) {
        SCOPED_TRACE(c.name);
        expectRect(draggedFrame({100, 100, 320, 180}, c.handle, c.dx, c.dy, 16.0 / 9), c.expected);
    }
}

TEST(MiniWindowSizingTest, DraggingAWidePanelKeepsItSixtyPointsHigh) {
    const Rect dragged =
        draggedFrame({0, 0, 400, 100}, ResizeHandle::bottomRight, -1000, 1000, 4.0);
    // With a minimum height of 60 and a 4:1 shape, the width settles at 240 rather than the 160
    // the 16:9 cases reach.
    EXPECT_NEAR(dragged.width, 240, 1e-9);
    EXPECT_NEAR(dragged.height, 60, 1e-9);
}

} // namespace
} // namespace quillet
