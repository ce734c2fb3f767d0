/*
 * Checks that ReleaseVersion::parse accepts only one to three plain decimal parts and pads missing
 * ones with zero, that parsed versions compare part by part as numbers, and that
 * DownloadArchitecture converts to and from exactly two raw spellings. The parse table gives each
 * accepted text its three expected parts and gives each rejected text no value. The ordering test
 * relies on that padding, so shorter texts compare equal to their padded forms.
 */
#include "core/updates/ReleaseVersion.h"
#include "core/updates/DownloadArchitecture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillet {
namespace {

using Components = std::array<std::uint32_t, 3>;

// Each part must fit a 32-bit unsigned value: 4294967295 parses and 4294967296 does not. The zero
// cases point to a 32-character cap on the whole text: 32 zeros parse and 33 do not, and "1.2."
// plus 28 zeros (32 characters) parses while 29 zeros does not. The last case puts a NUL inside
// the string's length, so the parser must read the full length rather than stop at the NUL.
TEST(ReleaseVersionTest, ParsesOneToThreeDecimalPartsAndPadsWithZero) {
    const struct {
        std::string text;
        std::optional<Components> expected;
    } cases[] = {
        {"1.2.3", Components{1, 2, 3}},
        {"2", Components{2, 0, 0}},
        {"2.1", Components{2, 1, 0}},
        {"01.002.0003", Components{1, 2, 3}},
        {"4294967295.0.4294967295", Components{4294967295u, 0, 4294967295u}},
        {"4294967296", std::nullopt},
        {"1.99999999999999999999", std::nullopt},
        {"1.2.3.4", std::nullopt},
        {"1..2", std::nullopt},
        {".5", std::nullopt},
        {"5.", std::nullopt},
        {"1.2-beta", std::nullopt},
        {"v1.2", std::nullopt},
        {"1.2 ", std::nullopt},
        {"+1.2", std::nullopt},
        {"-1", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"١.٢", std::nullopt}, // Arabic-Indic digits are not decimal digits here
        {std::string(32, '0'), Components{0, 0, 0}},
        {std::string(33, '0'), std::nullopt},
        {"1.2." + std::string(28, '0'), Components{1, 2, 0}},
        {"1.2." + std::string(29, '0'), std::nullopt},
        {std::string("1\0", 2), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = ReleaseVersion::parse(c.text);
        // A fatal assertion ends the test on a presence mismatch, so the dereference of the
        // expected value below runs only when both sides hold a value.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->components, *c.expected) << c.text;
        }
    }
}

TEST(ReleaseVersionTest, OrdersComponentByComponent) {
    // The result is dereferenced without a check, so every literal in this test must be one that
    // parses.
    const auto v = [](const char* text) { return *ReleaseVersion::parse(text); };
    EXPECT_EQ(v("1.2"), v("1.2.0"));
    EXPECT_EQ(v("01.2"), v("1.2.0"));
    // Numeric comparison puts 9 before 10 in the second part, where comparing the text would
    // reverse them.
    EXPECT_LT(v("1.9.9"), v("1.10.0"));
    EXPECT_LT(v("1.2.3"), v("1.3"));
    EXPECT_LT(v("1.99.99"), v("2"));
    EXPECT_GT(v("14.6.1"), v("14.6"));
    EXPECT_LT(v("4294967294"), v("4294967295"));
}

// Every enumerator, unknown included, must survive the trip through its raw value. The other
// spellings, including case variants and common aliases, all fall to unknown rather than being
// mapped.
TEST(DownloadArchitectureTest, RawValuesRoundTripAndAnythingElseIsUnknown) {
    for (const auto architecture :
         {DownloadArchitecture::arm64, DownloadArchitecture::x86_64, DownloadArchitecture::unknown})
        EXPECT_EQ(downloadArchitecture(rawValue(architecture)), architecture);
    EXPECT_EQ(rawValue(DownloadArchitecture::x86_64), "x86_64");
    EXPECT_EQ(rawValue(DownloadArchitecture::arm64), "arm64");
    for (const char* other : {"aarch64", "amd64", "X86_64", "ARM64", "i686", ""})
        EXPECT_EQ(downloadArchitecture(other), DownloadArchitecture::unknown) << other;
}

} // namespace
} // namespace quillet
