// How large the capture's read buffer (the shared segment) is kept: grown to fit, shrunk only
// once a frame needs well below it.
#include "platform/x11/capture/ImageReader.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

constexpr std::size_t KiB = 1024;
constexpr std::size_t MiB = 1024 * KiB;

// Worked first read: 1,000,000 bytes plus an eighth is 1,125,000, which rounds up to 5 steps of
// 256 KiB, or 1280 KiB. For the 1080p case, 8,294,400 plus an eighth is 9,331,200, which rounds up
// to 36 steps, or 9 MiB.
TEST(ImageReaderBufferTest, GrowsToFitAndShrinksOnlyWellBelowItsSize) {
    const struct {
        const char* name;
        std::size_t current;
        std::size_t needed;
        std::size_t expected;
    } cases[] = {
        {"the first read: an eighth more, in 256 KiB steps", 0, 1000 * 1000, 1280 * KiB},
        {"a tiny first read takes one step", 0, 100, 256 * KiB},
        {"a read that fits keeps it", 1280 * KiB, 1000 * 1000, 1280 * KiB},
        {"a larger read grows it", 256 * KiB, 300 * KiB, 512 * KiB},
        {"a 1080p window after a moment at 32767 x 2200", 290 * MiB, 1920 * 1080 * 4, 9 * MiB},
        {"just above a quarter stays", 8 * MiB, 1900 * KiB, 8 * MiB},
        {"below a quarter shrinks", 8 * MiB, 1500 * KiB, 1792 * KiB},
        {"small buffers never churn", 256 * KiB, 1, 256 * KiB},
        {"nothing needed leaves one step", 1 * MiB, 0, 256 * KiB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readBufferSize(c.current, c.needed), c.expected);
    }
}

// The widths run from 1920 down to 1608. The smallest needs 6,946,560 bytes, which is still well
// above a quarter of 9 MiB, so the buffer neither grows nor shrinks.
TEST(ImageReaderBufferTest, AWindowResizedBackAndForthByALittleKeepsItsSegment) {
    std::size_t size = readBufferSize(0, 1920 * 1080 * 4);
    const std::size_t first = size;
    for (int step = 0; step < 200; ++step) {
        const std::size_t width = 1920 - std::size_t(step % 40) * 8;
        size = readBufferSize(size, width * 1080 * 4);
        EXPECT_EQ(size, first) << "at step " << step;
    }
}

} // namespace
} // namespace quillet
