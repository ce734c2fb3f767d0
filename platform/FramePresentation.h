// Frames a stream draws itself into a window, so the main thread never paints them: the
// capture thread puts each frame of exactly the presentation's size straight into `window`
// at `origin`, after drawing `patches` over it (the rounded corners and the border the window
// would otherwise paint over the picture). The frame still reaches onFrame, marked with the
// generation it was put under, so the owner keeps it for repaints and can tell a frame put
// under a presentation it has since withdrawn (then it paints that frame itself at once).
#pragma once

#include "platform/Identifiers.h"
#include "platform/PixelImage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quillet {

// A run of pixels on one row of a presented picture, from (x, y) rightwards: each pixel
// becomes over + pixel * keep / 255, channel by channel, with `over` premultiplied BGRA read
// as a little-endian word (0xAARRGGBB). `keep` and `over` have the run's length.
struct FramePatchRun {
    int x = 0;
    int y = 0;
    std::vector<std::uint8_t> keep;
    std::vector<std::uint32_t> over;

    friend bool operator==(const FramePatchRun&, const FramePatchRun&) = default;
};

using FramePatches = std::vector<FramePatchRun>;

// Writes `frame` as its window shows it into `pixels` (its size, `stride` bytes a row): over
// black, so a frame with transparency comes out opaque as a painter drawing it over black
// makes it, then with `patches` drawn over it (the parts of runs outside it are left out).
void drawPresentedFrame(const PixelImage& frame, const FramePatches& patches, std::uint8_t* pixels,
                        std::size_t stride);

struct FramePresentation {
    // The X window the frames are put into.
    WindowId window = 0;
    // Where a frame's top-left pixel goes, in the window's pixels.
    int x = 0;
    int y = 0;
    // Only frames of exactly this size are put, drawn over black as drawPresentedFrame()
    // does; others reach onFrame unpresented.
    int width = 0;
    int height = 0;
    // Shared, as they are made once per size and handed to the capture thread.
    std::shared_ptr<const FramePatches> patches;
    // Non-zero, and new for every presentation the owner sets.
    std::uint64_t generation = 0;
};

} // namespace quillet
