/*
 * Reads one pixel as a little-endian word and allocates zero-filled images whose stride is exactly
 * four bytes per pixel, with negative sizes clamped to zero.
 */
#include "platform/PixelImage.h"

#include <algorithm>

namespace quillet {

std::uint32_t PixelImage::pixel(int x, int y) const {
    // Example: x = 2 reads bytes 8 to 11 of row y, and p[3] lands in the top byte.
    const std::uint8_t* p = row(y) + std::size_t(x) * 4;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

PixelImage::Writable PixelImage::allocate(int width, int height, PixelFormat format) {
    const int w = std::max(width, 0);
    const int h = std::max(height, 0);
    const std::size_t stride = std::size_t(w) * 4;
    auto storage = std::make_shared<std::uint8_t[]>(stride * std::size_t(h));
    Writable result;
    result.bytes = storage.get();
    result.image = PixelImage{w, h, stride, format, std::move(storage)};
    return result;
}

} // namespace quillet
