/*
 * Checks the pure geometry behind region selection against one fixed window frame. A drag from an
 * anchor to the current pointer becomes a rectangle clipped to that frame. Only rectangles at
 * least 80 by 60 may be pinned. A rectangle can be expressed as fractions of the frame, and a size
 * is shown as a label of whole numbers.
 */
#include "core/regionselection/RegionSelectionGeometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillet {
namespace {

using namespace RegionSelectionGeometry;

// The chosen window's frame as measured when the selection began.
const Rect window = {100, 200, 400, 300};

struct DragCase {
    const char* name;
    Point anchor;
    Point point;
    Rect expected;
};

// Rects are x, y, width, height. For example, anchor (300, 300) and point (-50, 10) clip to the
// frame's left 100 and top 200, giving a rectangle 200 wide and 100 tall. A zero width or height
// gives an empty Rect.
const DragCase dragCases[] = {
    {"down and right", {150, 250}, {350, 400}, {150, 250, 200, 150}},
    {"up and left spans the same way", {350, 400}, {150, 250}, {150, 250, 200, 150}},
    {"past the right and bottom edges stops at them", {300, 300}, {900, 950}, {300, 300, 200, 200}},
    {"past the left and top edges stops at them", {300, 300}, {-50, 10}, {100, 200, 200, 100}},
    {"from the window's corner across all of it", {100, 200}, {1000, 1000}, window},
    {"no movement frames nothing", {300, 300}, {300, 300}, {}},
    {"along an edge frames nothing", {300, 300}, {300, 900}, {}},
};

TEST(RegionSelectionGeometry, ADragFramesARectangleInsideTheWindow) {
    for (const DragCase& c : dragCases) {
        SCOPED_TRACE(c.name);
        const Rect framed = dragRect(c.anchor, c.point, window);
        EXPECT_EQ(framed, c.expected);
        if (!framed.isEmpty()) {
            // Every non-empty result must lie within the window.
            EXPECT_TRUE(window.contains(framed));
        }
    }
    // A window with an empty frame gives an empty rectangle whatever the drag.
    EXPECT_TRUE(dragRect({0, 0}, {10, 10}, Rect{}).isEmpty()) << "a window without a frame";
}

TEST(RegionSelectionGeometry, OnlyRegionsOfAtLeast80By60CanBePinned) {
    struct Case {
        Size size;
        bool expected;
    };
    const Case cases[] = {
        {{80, 60}, true},   {{79, 200}, false},  {{79.9, 60}, false},
        {{200, 59}, false}, {{1000, 800}, true}, {{0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << " x " << c.size.height);
        // Only the size is tested, and 79.9 wide fails, so no rounding up happens before the
        // comparison.
        EXPECT_EQ(isLargeEnough(Rect::from({5, 5}, c.size)), c.expected);
    }
}

TEST(RegionSelectionGeometry, FractionsOfTheMeasuredFrame) {
    EXPECT_EQ(relativeRect(window, window), (Rect{0, 0, 1, 1}));
    // Fractions are measured from the frame's corner: (200 - 100) / 400 = 0.25, (350 - 200) / 300
    // = 0.5, 100 / 400 = 0.25 and 75 / 300 = 0.25.
    EXPECT_EQ(relativeRect({200, 350, 100, 75}, window), (Rect{0.25, 0.5, 0.25, 0.25}));
    // Measured from the frame's top-left corner in the same top-down space.
    EXPECT_EQ(relativeRect({100, 200, 400, 30}, window), (Rect{0, 0, 1, 0.1}));
    // A frame with zero area or a NaN coordinate has no meaningful fractions, so the result is
    // nullopt.
    EXPECT_EQ(relativeRect({1, 1, 1, 1}, Rect{}), std::nullopt);
    EXPECT_EQ(relativeRect({1, 1, 1, 1}, Rect{0, 0, 0, 100}), std::nullopt);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(relativeRect({1, 1, 1, 1}, Rect{nan, 0, 10, 10}), std::nullopt);
}

TEST(RegionSelectionGeometry, TheSizeLabelShowsWholeNumbers) {
    EXPECT_EQ(sizeLabel({320, 180}), "320 \u00d7 180");
    EXPECT_EQ(sizeLabel({80.99, 60.5}), "80 \u00d7 60") << "cut, not rounded";
    EXPECT_EQ(sizeLabel({0, 1920}), "0 \u00d7 1920");
}

} // namespace
} // namespace quillet
