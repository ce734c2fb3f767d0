/*
 * Checks the menu helpers that turn a scale into a short label, decide whether a scale or opacity
 * entry shows as checked, and turn an opacity into a whole percentage. The expected labels keep at
 * most two decimals and drop trailing zeros, so 1.215625 gives "1.22" and 4.0 gives "4".
 */
#include "core/placement/MiniWindowMenuChoices.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using namespace MiniWindowMenuChoices;

TEST(MiniWindowMenuChoicesTest, ScaleLabels) {
    const struct {
        double scale;
        const char* label;
    } cases[] = {
        {1.0, "1"},      {1.2, "1.2"},    {0.75, "0.75"},
        {0.5, "0.5"},    {4.0, "4"},      {1.215625, "1.22"}, // 389 / 320
        {1.125, "1.13"},                                      // a half rounds away from zero
        {2.999, "3"},    {0.005, "0.01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scaleLabel(c.scale), c.label) << c.scale;
}

TEST(MiniWindowMenuChoicesTest, CheckedChoices) {
    EXPECT_TRUE(isScaleChecked(390, 1.2)) << "390 / 320 lies within 0.03 of 1.2";
    EXPECT_FALSE(isScaleChecked(390, 1.0));
    EXPECT_TRUE(isScaleChecked(320, 1.0));
    EXPECT_FALSE(isScaleChecked(330, 1.0)) << "0.031 away";

    // 0.849 still checks the 85 entry while 0.84 does not, so these expectations compare opacity
    // at whole-percent precision.
    EXPECT_TRUE(isOpacityChecked(0.85, 85));
    EXPECT_TRUE(isOpacityChecked(0.849, 85));
    EXPECT_FALSE(isOpacityChecked(0.84, 85));
    EXPECT_EQ(opacityPercent(0.125), 13) << "a half rounds away from zero";
    EXPECT_EQ(opacityPercent(1.0), 100);
}

} // namespace
} // namespace quillet
