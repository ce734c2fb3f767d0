/*
 * Checks the small geometry helpers. These clamp an aspect ratio into 0.1..10, both for bare
 * ratios and for sizes, and reshape a size whose ratio is out of range. They also cover Rect
 * intersection, half-open containment, widening to whole pixels and insetting, and turning a
 * fractional crop into a pixel rectangle clipped to the image. The last test cross-checks that
 * crop against the same crop worked out with a bottom-left origin.
 */
#include "core/geometry/AspectRatio.h"
#include "core/geometry/Rect.h"
#include "core/geometry/RelativeCrop.h"
#include "tests/support/NonFinite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillet {
namespace {

using test::inf;
using test::nan;

// Ratios outside 0.1..10 are pulled to the nearer bound, +inf included, while zero, negatives, NaN
// and -inf fall back to 1.
TEST(AspectRatio, RatiosAreClampedBetweenOneTenthAndTen) {
    const struct {
        double ratio;
        double expected;
    } cases[] = {
        {1.0, 1.0},  {0.1, 0.1}, {10.0, 10.0}, {0.05, 0.1}, {1600.0, 10.0},
        {inf, 10.0}, {0.0, 1.0}, {-2.0, 1.0},  {nan, 1.0},  {-inf, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        EXPECT_EQ(clampedAspectRatio(c.ratio), c.expected);
    }
}

// The expectations follow width / height: 100 / 0 is +inf and clamps to 10, while 0 / 100 and 100
// / inf are 0 and fall back to 1, as does a NaN width.
TEST(AspectRatio, SizesGiveClampedRatios) {
    const struct {
        Size size;
        double expected;
    } cases[] = {
        {{400, 300}, 400.0 / 300.0},
        {{16000, 1}, 10.0},
        {{1, 16000}, 0.1},
        {{100, 0}, 10.0},
        {{0, 100}, 1.0},
        {{nan, 100}, 1.0},
        {{100, inf}, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << "x" << c.size.height);
        EXPECT_DOUBLE_EQ(clampedAspectRatio(c.size), c.expected);
    }
}

// Only the height changes: 1000 wide at the 10:1 limit gives 100 high, and 10 wide at 1:10 also
// gives 100 high.
TEST(AspectRatio, OutOfRangeSizesKeepTheirWidth) {
    const struct {
        Size size;
        Size expected;
    } cases[] = {
        {{1000, 1}, {1000, 100}}, // a one-pixel sliver becomes 10:1
        {{10, 1000}, {10, 100}},  // a tall strip becomes 1:10
        {{400, 300}, {400, 300}}, // in range: untouched
        {{0, 5}, {0, 5}},         // nothing usable to derive from
        {{nan, 5}, {nan, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << "x" << c.size.height);
        const Size result = sizeWithClampedAspectRatio(c.size);
        // NaN never compares equal, so a NaN width is checked with isnan instead.
        if (std::isnan(c.expected.width)) {
            EXPECT_TRUE(std::isnan(result.width));
            EXPECT_EQ(result.height, c.expected.height);
        } else {
            EXPECT_DOUBLE_EQ(result.width, c.expected.width);
            EXPECT_DOUBLE_EQ(result.height, c.expected.height);
        }
    }
}

TEST(Rect, IntersectionNeedsPositiveArea) {
    const Rect a{0, 0, 100, 100};
    // x overlaps on 50..100 and y on 60..100, giving width 50 and height 40.
    EXPECT_EQ(a.intersection({50, 60, 100, 100}), (Rect{50, 60, 50, 40}));
    EXPECT_EQ(a.intersection({100, 0, 10, 10}), std::nullopt) << "edges that only touch";
    EXPECT_EQ(a.intersection({200, 200, 10, 10}), std::nullopt);
    EXPECT_EQ(a.intersection({10, 10, 0, 5}), std::nullopt) << "zero-width rectangle";
}

TEST(Rect, ContainsIsHalfOpenAndIntegralWidensToWholePixels) {
    const Rect a{10, 20, 30, 40};
    EXPECT_TRUE(a.contains(Point{10, 20}));
    // x 40 is 10 + 30, the max edge, which is excluded, while the min corner just above is
    // included.
    EXPECT_FALSE(a.contains(Point{40, 30}));
    EXPECT_FALSE(a.contains(Point{20, 60}));
    // integral floors the min corner and ceils the max: x -0.5..0.5 becomes -1..1 and y 1.2..2.2
    // becomes 1..3, so both sides are 2.
    EXPECT_EQ((Rect{-0.5, 1.2, 1, 1}).integral(), (Rect{-1, 1, 2, 2}));
    EXPECT_EQ((Rect{3, 4, 5, 6}).integral(), (Rect{3, 4, 5, 6}));
    EXPECT_EQ((Rect{0, 0, 10, 10}).insetBy(-5, -5), (Rect{-5, -5, 20, 20}));
    EXPECT_FALSE((Rect{0, nan, 1, 1}).isFinite());
}

// Fractions are scaled by the image size, widened to whole pixels and clipped: 0.333 of 100 is
// 33.3 and its max 66.6 rounds up to 67, giving x 33, width 34. A crop spanning x 150..250, y
// -50..50 keeps 150..200, 0..50. No overlap, zero width, NaN or an empty image gives nothing.
TEST(RelativeCrop, FractionsBecomeWholePixelsInsideTheImage) {
    const struct {
        const char* name;
        Size image;
        Rect relative;
        std::optional<Rect> expected;
    } cases[] = {
        {"lower-middle quarter", {200, 100}, {0.25, 0.5, 0.5, 0.5}, Rect{50, 50, 100, 50}},
        {"whole image", {200, 100}, {0, 0, 1, 1}, Rect{0, 0, 200, 100}},
        {"widened to whole pixels", {100, 10}, {0.333, 0, 0.333, 1}, Rect{33, 0, 34, 10}},
        {"partly outside keeps the overlap",
         {200, 100},
         {0.75, -0.5, 0.5, 1},
         Rect{150, 0, 50, 50}},
        {"wholly outside", {200, 100}, {1.2, 0, 0.5, 0.5}, std::nullopt},
        {"no width", {200, 100}, {0.5, 0.5, 0, 0.5}, std::nullopt},
        {"not a number", {200, 100}, {nan, 0, 0.5, 0.5}, std::nullopt},
        {"empty image", {0, 100}, {0, 0, 1, 1}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(relativeCropRect(c.image, c.relative), c.expected);
    }
}

// The crop is worked out in top-left coordinates; the same rule stated for an image whose
// origin is at the bottom-left (y from 1 - maxY) must select the same pixels.
TEST(RelativeCrop, MatchesTheBottomLeftFormulation) {
    // An odd image size makes most fractions land between pixels, so the widening is exercised.
    const Size image{317, 211};
    for (double x : {0.0, 0.13, 0.5, 0.91})
        for (double y : {0.0, 0.07, 0.333, 0.8})
            for (double w : {0.1, 0.37, 0.5})
                for (double h : {0.05, 0.29, 0.6}) {
                    const Rect r{x, y, w, h};
                    // The reference crop: y measured up from the bottom as 1 - maxY, scaled,
                    // widened to whole pixels and clipped to the image.
                    const Rect bottomLeft =
                        Rect{r.minX() * image.width, (1 - r.maxY()) * image.height,
                             r.width * image.width, r.height * image.height}
                            .integral();
                    const auto expected =
                        bottomLeft.intersection({0, 0, image.width, image.height});
                    const auto actual = relativeCropRect(image, r);
                    SCOPED_TRACE(testing::Message() << x << "," << y << "," << w << "," << h);
                    // Stops this combination before dereferencing when only one side produced a
                    // crop.
                    ASSERT_EQ(actual.has_value(), expected.has_value());
                    if (!actual)
                        continue;
                    EXPECT_EQ(actual->x, expected->x);
                    EXPECT_EQ(actual->width, expected->width);
                    EXPECT_EQ(actual->height, expected->height);
                    // Flipped back to a top-left origin, the crop's y is the image height minus
                    // the reference crop's maxY.
                    EXPECT_EQ(actual->y, image.height - expected->maxY());
                }
}

} // namespace
} // namespace quillet
