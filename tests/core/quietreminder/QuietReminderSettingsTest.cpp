/*
 * Checks that QuietReminderSettings::clamped rounds to whole seconds within 5..300, and that zero,
 * negative zero, negatives, infinities and NaN fall back to the 45-second default.
 */
#include "core/quietreminder/QuietReminderSettings.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillet {
namespace {

TEST(QuietReminderSettingsTest, ClampedGivesWholeSecondsWithinRangeOrTheDefault) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        double seconds;
        double expected;
    } cases[] = {
        {45, 45},     {2.4, 5},      {0.4, 5},
        {1e-9, 5},    {4.5, 5},      {5.5, 6},
        {44.5, 45},   {120.49, 120}, {299.5, 300},
        {300.4, 300}, {301, 300},    {1e12, 300},
        {0, 45},      {-0.0, 45},    {-1, 45},
        {inf, 45},    {-inf, 45},    {std::numeric_limits<double>::quiet_NaN(), 45},
    };
    // Halves round up (5.5 gives 6, 44.5 gives 45) and 120.49 rounds down; a tiny positive such as
    // 1e-9 clamps to 5 instead of taking the default.
    for (const auto& c : cases)
        EXPECT_EQ(QuietReminderSettings::clamped(c.seconds), c.expected) << c.seconds;
}

} // namespace
} // namespace quillet
