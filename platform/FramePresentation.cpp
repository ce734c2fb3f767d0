/*
 * Turns a captured frame into the pixels its window shows: each pixel is copied with its alpha
 * forced opaque, then every patch run is blended over the copy, clipped to the frame.
 */
#include "platform/FramePresentation.h"

#include <algorithm>
#include <cstring>

namespace quillet {

namespace {

// Blends one packed pixel byte by byte as over + pixel * keep / 255, capping each byte at 255.
std::uint32_t patched(std::uint32_t pixel, std::uint8_t keep, std::uint32_t over) {
    // Most patched pixels are cut away or covered by the border.
    if (keep == 0) {
        return over;
    }
    std::uint32_t result = 0;
    // Alpha is scaled like the colours; for a channel of 200 and keep of 128 the rounded division
    // gives 100, which is then added to `over`.
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t kept = ((pixel >> shift) & 0xff) * keep;
        // Rounded division by 255.
        const std::uint32_t scaled = (kept + 128 + ((kept + 128) >> 8)) >> 8;
        result |= std::min<std::uint32_t>(255, scaled + ((over >> shift) & 0xff)) << shift;
    }
    return result;
}

} // namespace

void drawPresentedFrame(const PixelImage& frame, const FramePatches& patches, std::uint8_t* pixels,
                        std::size_t stride) {
    const int width = frame.width;
    const int height = frame.height;
    // Premultiplied colour over black is the colour itself, with nothing let through.
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = frame.row(y);
        std::uint8_t* to = pixels + stride * std::size_t(y);
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, from + std::size_t(x) * 4, 4);
            // Forces alpha to full.
            pixel |= 0xff000000u;
            std::memcpy(to + std::size_t(x) * 4, &pixel, 4);
        }
    }
    for (const FramePatchRun& run : patches) {
        if (run.y < 0 || run.y >= height) {
            continue;
        }
        const int length = int(std::min(run.keep.size(), run.over.size()));
        // Clips the run to the row: x = -2 with five entries on a 10-pixel row patches indices 2
        // to 4, pixels 0 to 2.
        const int from = std::max(0, -run.x);
        const int to = std::min(length, width - run.x);
        std::uint8_t* row = pixels + stride * std::size_t(run.y);
        for (int i = from; i < to; ++i) {
            std::uint8_t* at = row + std::size_t(run.x + i) * 4;
            std::uint32_t pixel;
            std::memcpy(&pixel, at, 4);
            pixel = patched(pixel, run.keep[std::size_t(i)], run.over[std::size_t(i)]);
            std::memcpy(at, &pixel, 4);
        }
    }
}

} // namespace quillet
