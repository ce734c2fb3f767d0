#include "platform/x11/NetWmIcon.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillet {
namespace {

// One icon entry: width, height, then every pixel `argb`.
void addIcon(std::vector<std::uint32_t>& data, std::uint32_t w, std::uint32_t h,
             std::uint32_t argb) {
    data.push_back(w);
    data.push_back(h);
    data.insert(data.end(), std::size_t(w) * h, argb);
}

TEST(NetWmIconTest, PicksTheSmallestLargeEnoughIconElseTheLargest) {
    std::vector<std::uint32_t> data;
    addIcon(data, 16, 16, 0xffff0000);
    addIcon(data, 64, 64, 0xff0000ff);
    addIcon(data, 32, 32, 0xff00ff00);
    struct Case {
        int size;
        std::uint32_t colour;
    };
    for (auto [size, colour] : {Case{8, 0xffff0000}, Case{16, 0xffff0000}, Case{24, 0xff00ff00},
                                Case{48, 0xff0000ff}, Case{128, 0xff0000ff}}) {
        auto icon = iconFromNetWmIcon(data, size);
        ASSERT_TRUE(icon) << size;
        EXPECT_EQ(icon->width, size);
        EXPECT_EQ(icon->height, size);
        EXPECT_EQ(icon->pixel(size / 2, size / 2), colour) << size;
    }
}

TEST(NetWmIconTest, ScalingKeepsTheAspectAndPremultipliesAlpha) {
    std::vector<std::uint32_t> data;
    data.push_back(4);
    data.push_back(2);
    // Left half opaque white, right half transparent "red" (its colour must not bleed in).
    for (int row = 0; row < 2; ++row) {
        data.insert(data.end(), {0xffffffff, 0xffffffff, 0x00ff0000, 0x00ff0000});
    }
    auto icon = iconFromNetWmIcon(data, 2);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 2);
    EXPECT_EQ(icon->height, 1);
    EXPECT_EQ(icon->pixel(0, 0), 0xffffffffu);
    EXPECT_EQ(icon->pixel(1, 0), 0x00000000u);

    // Halving averages the covered area: half-transparent white, premultiplied.
    auto averaged = iconFromNetWmIcon(data, 1);
    ASSERT_TRUE(averaged);
    EXPECT_EQ(averaged->pixel(0, 0), 0x80808080u);
}

TEST(NetWmIconTest, MalformedDataIsNotFound) {
    const std::vector<std::vector<std::uint32_t>> cases = {
        {},
        {16},
        {0, 16},
        // Claims more pixels than it holds.
        {16, 16, 0xffffffff},
        // Absurd sizes whose product would overflow 32 bits.
        {0x10000, 0x10000, 0xffffffff},
    };
    for (const auto& data : cases) {
        auto icon = iconFromNetWmIcon(data, 16);
        ASSERT_FALSE(icon);
        EXPECT_EQ(icon.error().code, ErrorCode::notFound);
    }
    // A valid icon followed by a broken entry still gives the valid one.
    std::vector<std::uint32_t> data;
    addIcon(data, 2, 2, 0xff123456);
    data.insert(data.end(), {100, 100, 1});
    auto icon = iconFromNetWmIcon(data, 2);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->pixel(1, 1), 0xff123456u);
}

} // namespace
} // namespace quillet
