// An image as a plain value: pixels in memory shared by reference count, so a frame can travel
// from the capture thread to the main thread and be wrapped by Qt without a copy. The pixels
// are immutable once the image has been handed out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quillet {

enum class PixelFormat {
    // 32 bits per pixel, bytes B, G, R, unused (QImage::Format_RGB32 on little-endian).
    bgrx32,
    // 32 bits per pixel, bytes B, G, R, A, colour premultiplied by alpha
    // (QImage::Format_ARGB32_Premultiplied on little-endian).
    bgra32Premultiplied,
};

struct PixelImage {
    int width = 0;
    int height = 0;
    // Bytes from the start of one row to the start of the next (at least width * 4).
    std::size_t stride = 0;
    PixelFormat format = PixelFormat::bgrx32;
    // Owns (or keeps alive) at least stride * height bytes.
    std::shared_ptr<const std::uint8_t[]> pixels = {};

    bool isNull() const { return !pixels || width <= 0 || height <= 0; }
    const std::uint8_t* row(int y) const { return pixels.get() + stride * std::size_t(y); }
    // The 32-bit pixel at (x, y), read as a little-endian word: 0xAARRGGBB (0xXXRRGGBB for
    // bgrx32).
    std::uint32_t pixel(int x, int y) const;

    // A zero-filled image of the given size with a tight stride, and a writable view of its
    // pixels for the producer to fill before handing the image out.
    struct Writable;
    static Writable allocate(int width, int height, PixelFormat format);
};

struct PixelImage::Writable {
    PixelImage image = {};
    std::uint8_t* bytes = nullptr;
};

} // namespace quillet
