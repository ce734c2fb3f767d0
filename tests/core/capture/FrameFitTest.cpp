// The rule that places a frame in a view, shared by the stream that scales frames for a view
// and the view that draws them: a fitted size fits to itself, so it is drawn pixel for pixel.
#include "core/capture/FrameFit.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(FrameFitTest, FitsTheShapeIntoTheBoxInWholePixels) {
    const struct {
        const char* name;
        Size content;
        Size bounds;
        Size expected;
    } cases[] = {
        {"the box's own shape fills it", {1280, 720}, {384, 216}, {384, 216}},
        {"wider: the width limits", {1920, 800}, {384, 216}, {384, 160}},
        {"taller: the height limits", {600, 800}, {384, 216}, {162, 216}},
        {"grows as well as shrinks", {100, 50}, {401, 300}, {401, 201}},
        {"the other side is rounded to the nearest", {3, 2}, {100, 100}, {100, 67}},
        {"a sliver keeps at least one pixel", {10000, 1}, {300, 200}, {300, 1}},
        {"a bound off a whole number by a rounding error", {16, 9}, {383.9999999, 216}, {384, 216}},
        {"a fractional bound is cut to whole pixels", {16, 9}, {384.7, 300}, {384, 216}},
        {"no content", {0, 9}, {384, 216}, {}},
        {"no room", {16, 9}, {0.5, 216}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FrameFit::fitted(c.content, c.bounds), c.expected);
    }
}

TEST(FrameFitTest, AFittedSizeFitsToItselfSoItIsNeverScaledAgain) {
    // Every source shape from 1x1 to 64x64 into boxes of awkward sizes.
    for (const Size box : {Size{384, 216}, Size{161, 90}, Size{97, 333}, Size{1, 1}}) {
        for (int w = 1; w <= 64; ++w) {
            for (int h = 1; h <= 64; ++h) {
                const Size once = FrameFit::fitted({double(w), double(h)}, box);
                ASSERT_EQ(FrameFit::fitted(once, box), once)
                    << w << "x" << h << " into " << box.width << "x" << box.height;
            }
        }
    }
}

TEST(FrameFitTest, ThePixelBoxOfAViewIsItsSizeTimesTheRatioInWholePixels) {
    EXPECT_EQ(FrameFit::pixelBox({384, 216}, 1), (Size{384, 216}));
    EXPECT_EQ(FrameFit::pixelBox({384, 216}, 1.25), (Size{480, 270}));
    EXPECT_EQ(FrameFit::pixelBox({333, 100}, 1.5), (Size{499, 150}));
    EXPECT_EQ(FrameFit::pixelBox({384, 216}, 0), (Size{384, 216})) << "no ratio counts as 1";
    EXPECT_EQ(FrameFit::pixelBox({0, 216}, 1), (Size{}));
}

} // namespace
} // namespace quillet
