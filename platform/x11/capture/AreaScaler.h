// Shrinks a 32-bit picture by averaging the area each target pixel covers (a box filter), so
// one-pixel strokes of text turn into grey instead of vanishing or flickering as they do with
// point or bilinear sampling. Separable: each target row first sums the source rows it covers
// (long runs of bytes in 16-bit lanes, which the compiler turns into vector code), then each
// target pixel the columns it covers, two of its bytes side by side in one 32-bit word. Weights
// are 8-bit fixed point that add up to exactly 256, so no sum spills over its lane.
//
// Written here because the libraries at hand either cost ten to thirty times as much per
// frame (pixman's separable convolution, swscale's area filter, OpenCV's INTER_AREA) or sample
// points instead of areas when shrinking ARGB by more than two (libyuv's box mode).
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillet {

struct PixelPlane {
    const std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
};

// Writes `target` (targetWidth x targetHeight, rows `targetStride` bytes apart) from `source`.
// Both sides are at least 1 x 1 and the target no larger than the source either way. Every
// byte is averaged alike, so premultiplied alpha stays premultiplied; `opaque` sets the top
// byte of every target pixel instead (a picture of depth 24 leaves it undefined).
//
// `loops` picks the loops: the fastest this processor has (AVX2 where present), or the
// baseline ones. Both give the same bytes.
enum class ShrinkLoops { fastest, baseline };
void shrinkByArea(const PixelPlane& source, std::uint8_t* target, int targetWidth, int targetHeight,
                  std::size_t targetStride, bool opaque, ShrinkLoops loops = ShrinkLoops::fastest);

} // namespace quillet
