// Which sizes a stream scales to for the mini window and the preview.
#include "core/capture/OutputSizePlan.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillet {
namespace {

// The larger of the two shown boxes becomes the primary size and a smaller one the secondary.
// Equal boxes give one size, an empty or absent box counts as not shown, and with nothing shown
// the plan stays empty.
TEST(OutputSizePlanTest, TheLargestShownBoxIsThePrimaryAndASmallerOneTheSecondary) {
    const Size mini{384, 216};
    const Size preview{1152, 648};
    const struct {
        const char* name;
        std::optional<Size> mini;
        std::optional<Size> preview;
        OutputSizePlan expected;
    } cases[] = {
        {"the mini window alone", mini, std::nullopt, {mini, {}}},
        {"a preview larger than the mini window", mini, preview, {preview, mini}},
        {"a mini window larger than the preview", preview, mini, {preview, mini}},
        {"both the same: one size", mini, mini, {mini, {}}},
        {"the preview alone", std::nullopt, preview, {preview, {}}},
        {"an empty box counts as not shown", Size{}, preview, {preview, {}}},
        {"nothing: the source's own size", std::nullopt, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OutputSizePlan::forShownSizes(c.mini, c.preview), c.expected);
    }
}

// usesSecondary is true only for a size exactly equal to a non-empty secondary. Any other size,
// the primary included, is drawn from the primary.
TEST(OutputSizePlanTest, AConsumerDrawsTheSecondaryOnlyWhenItWasMadeForIt) {
    const OutputSizePlan both{{1152, 648}, {384, 216}};
    EXPECT_TRUE(both.usesSecondary({384, 216}));
    EXPECT_FALSE(both.usesSecondary({1152, 648}));
    EXPECT_FALSE(both.usesSecondary({400, 216})) << "another size stretches the primary";
    const OutputSizePlan one{{384, 216}, {}};
    EXPECT_FALSE(one.usesSecondary({384, 216}));
    EXPECT_FALSE(one.usesSecondary({}));
}

} // namespace
} // namespace quillet
