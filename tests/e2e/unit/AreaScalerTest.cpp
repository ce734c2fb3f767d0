// Shrinking frames by area averaging: each target pixel is the mean of what it covers.
#include "platform/x11/capture/AreaScaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace quillet {
namespace {

struct Picture {
    int width;
    int height;
    std::vector<std::uint32_t> pixels;

    PixelPlane plane() const {
        return {reinterpret_cast<const std::uint8_t*>(pixels.data()), width, height,
                std::size_t(width) * 4};
    }
};

Picture shrunk(const PixelPlane& source, int width, int height, bool opaque,
               ShrinkLoops loops = ShrinkLoops::fastest) {
    Picture target{width, height, std::vector<std::uint32_t>(std::size_t(width * height), 0)};
    shrinkByArea(source, reinterpret_cast<std::uint8_t*>(target.pixels.data()), width, height,
                 std::size_t(width) * 4, opaque, loops);
    return target;
}

Picture shrunk(const Picture& source, int width, int height, bool opaque) {
    return shrunk(source.plane(), width, height, opaque);
}

// The exact mean of byte `channel` over the area target pixel (x, y) covers.
double areaMean(const Picture& source, int width, int height, int x, int y, int channel) {
    const double sx = double(source.width) / width;
    const double sy = double(source.height) / height;
    double sum = 0;
    for (int j = int(std::floor(y * sy)); j < std::min(source.height, int(std::ceil((y + 1) * sy)));
         ++j) {
        const double h = std::min((y + 1) * sy, j + 1.0) - std::max(y * sy, double(j));
        for (int i = int(std::floor(x * sx));
             i < std::min(source.width, int(std::ceil((x + 1) * sx))); ++i) {
            const double w = std::min((x + 1) * sx, i + 1.0) - std::max(x * sx, double(i));
            const std::uint32_t pixel = source.pixels[std::size_t(j * source.width + i)];
            sum += w * h * double((pixel >> (8 * channel)) & 0xff);
        }
    }
    return sum / (sx * sy);
}

TEST(AreaScalerTest, EveryTargetPixelIsTheMeanOfTheAreaItCovers) {
    std::mt19937 random(7);
    Picture source{101, 67, {}};
    for (int i = 0; i < source.width * source.height; ++i)
        source.pixels.push_back(random());
    for (const auto& [width, height] : {std::pair{50, 33}, {37, 23}, {101, 10}, {7, 67}, {1, 1}}) {
        const Picture target = shrunk(source, width, height, false);
        double worst = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int channel = 0; channel < 4; ++channel) {
                    const double found =
                        (target.pixels[std::size_t(y * width + x)] >> (8 * channel)) & 0xff;
                    worst = std::max(
                        worst, std::abs(found - areaMean(source, width, height, x, y, channel)));
                }
        // Two roundings of 8-bit weights: within two steps of 255.
        EXPECT_LE(worst, 2.0) << width << "x" << height;
    }
}

TEST(AreaScalerTest, TheFastestLoopsGiveTheSameBytesAsTheBaselineOnes) {
    // Shapes that take every branch of the vector loops: rows and columns taken in odd and
    // even numbers, more than four taps a pixel, widths that leave a tail after the groups of
    // four pixels and of 32 bytes, weights of 256 near a scale of 1, and rows whose stride is
    // wider than the picture.
    std::mt19937 random(11);
    const struct {
        int sourceWidth, sourceHeight, width, height;
    } cases[] = {{800, 600, 384, 288}, {1280, 720, 384, 216}, {1920, 1080, 100, 56},
                 {801, 601, 799, 599}, {333, 222, 17, 3},     {64, 64, 63, 5},
                 {9, 7, 2, 1},         {1000, 3, 7, 3},       {37, 1000, 5, 13}};
    for (const auto& c : cases) {
        Picture source{c.sourceWidth + 3, c.sourceHeight, {}};
        for (int i = 0; i < source.width * source.height; ++i)
            source.pixels.push_back(random());
        PixelPlane plane = source.plane();
        plane.width = c.sourceWidth;
        for (bool opaque : {false, true}) {
            EXPECT_EQ(shrunk(plane, c.width, c.height, opaque, ShrinkLoops::fastest).pixels,
                      shrunk(plane, c.width, c.height, opaque, ShrinkLoops::baseline).pixels)
                << c.sourceWidth << "x" << c.sourceHeight << " to " << c.width << "x" << c.height;
        }
    }
}

TEST(AreaScalerTest, OnePixelStripesBecomeGreyInsteadOfSolidColumns) {
    // Alternating black and white columns, as the strokes of small text are. A point sample
    // lands on one of them (0 or 255, changing with every shift of the source); an area mean
    // is the share of white it covers: half at an even factor, 2/5 or 3/5 at five.
    Picture source{1920, 40, {}};
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            source.pixels.push_back(x % 2 ? 0xffffffffu : 0xff000000u);
    const struct {
        int width;
        int lowest;
        int highest;
    } cases[] = {{960, 127, 128}, {384, 102, 153}, {576, 101, 154}};
    for (const auto& c : cases) {
        const Picture target = shrunk(source, c.width, 20, true);
        for (int x = 0; x < c.width; ++x) {
            const int grey = int(target.pixels[std::size_t(10 * c.width + x)] & 0xff);
            EXPECT_GE(grey, c.lowest) << c.width << " wide, column " << x;
            EXPECT_LE(grey, c.highest) << c.width << " wide, column " << x;
        }
    }
}

TEST(AreaScalerTest, OpaquePicturesGetAFullAlphaByteAndTranslucentOnesKeepTheirs) {
    // The unused byte of a depth-24 picture is whatever the server left there.
    Picture source{4, 4, std::vector<std::uint32_t>(16, 0x12336699u)};
    EXPECT_EQ(shrunk(source, 2, 2, true).pixels[0], 0xff336699u);
    EXPECT_EQ(shrunk(source, 2, 2, false).pixels[0], 0x12336699u);
    // The same size is a copy.
    std::mt19937 random(3);
    for (auto& pixel : source.pixels)
        pixel = random();
    EXPECT_EQ(shrunk(source, 4, 4, false).pixels, source.pixels);
}

} // namespace
} // namespace quillet
