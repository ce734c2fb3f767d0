/*
 * Checks that roundedDecimal rounds a double to a given number of fractional digits with ties
 * going to the even digit, drops trailing zeros, and gives no text for infinity or NaN.
 */
#include "core/localization/DecimalRounding.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillet {
namespace {

struct RoundingCase {
    double value;
    int digits;
    std::optional<std::string> expected;
};

class Rounding : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(Rounding, HalvesGoToEven) {
    const auto& c = GetParam();
    EXPECT_EQ(roundedDecimal(c.value, c.digits), c.expected) << c.value << " to " << c.digits;
}

constexpr double infinity = std::numeric_limits<double>::infinity();

// 0.15 and 1.35 both round up although only 1.35 is stored above its written value, so ties are
// judged on the written decimal. Also, -0.04 gives "0" without a sign, 9.96 carries to "10", 1e21
// is written in full digits, and a negative digit count acts like zero.
INSTANTIATE_TEST_SUITE_P(
    Values, Rounding,
    ::testing::Values(RoundingCase{2.0, 1, "2"}, RoundingCase{1.25, 1, "1.2"},
                      RoundingCase{1.35, 1, "1.4"}, RoundingCase{0.15, 1, "0.2"},
                      RoundingCase{1.251, 1, "1.3"}, RoundingCase{2.5, 0, "2"},
                      RoundingCase{3.5, 0, "4"}, RoundingCase{9.96, 1, "10"},
                      RoundingCase{99.95, 1, "100"}, RoundingCase{-1.25, 1, "-1.2"},
                      RoundingCase{-0.04, 1, "0"}, RoundingCase{1.5, 2, "1.5"},
                      RoundingCase{0.125, 2, "0.12"}, RoundingCase{1234567.0, 0, "1234567"},
                      RoundingCase{1e21, 0, "1000000000000000000000"},
                      RoundingCase{3.14159, -1, "3"}, RoundingCase{infinity, 1, std::nullopt},
                      RoundingCase{std::numeric_limits<double>::quiet_NaN(), 1, std::nullopt}));

} // namespace
} // namespace quillet
