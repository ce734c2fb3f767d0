/*
 * Builds and compares test frames of 4-byte pixels. solidPicture allocates premultiplied BGRA and
 * fills it through fillPicture, and croppedPicture copies whole rows. scaledPicture samples by
 * nearest neighbour. samePicture compares only width*4 bytes of each row, so row padding never
 * affects equality.
 */
#include "platform/fake/FakePictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillet {

namespace {

// Writes the 0xAARRGGBB value lowest byte first, so memory holds B, G, R, A. For example,
// 0xFF102030 is stored as 30 20 10 FF.
void storePixel(std::uint8_t* p, std::uint32_t colour) {
    p[0] = std::uint8_t(colour & 0xff);
    p[1] = std::uint8_t(colour >> 8 & 0xff);
    p[2] = std::uint8_t(colour >> 16 & 0xff);
    p[3] = std::uint8_t(colour >> 24 & 0xff);
}

} // namespace

PixelImage solidPicture(int width, int height, std::uint32_t colour) {
    auto target = PixelImage::allocate(width, height, PixelFormat::bgra32Premultiplied);
    fillPicture(target, Rect{0, 0, double(width), double(height)}, colour);
    return target.image;
}

void fillPicture(PixelImage::Writable& target, const Rect& rect, std::uint32_t colour) {
    const PixelImage& image = target.image;
    // Edges are widened outward to whole pixels and then clamped to the image. A partly covered
    // pixel is filled, and a rect wholly outside the image fills nothing. For example, x from 1.5
    // to 3.2 fills columns 1, 2 and 3.
    const int left = std::clamp(int(std::floor(rect.minX())), 0, image.width);
    const int right = std::clamp(int(std::ceil(rect.maxX())), 0, image.width);
    const int top = std::clamp(int(std::floor(rect.minY())), 0, image.height);
    const int bottom = std::clamp(int(std::ceil(rect.maxY())), 0, image.height);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            storePixel(target.bytes + image.stride * std::size_t(y) + std::size_t(x) * 4, colour);
}

bool samePicture(const PixelImage& a, const PixelImage& b) {
    if (a.width != b.width || a.height != b.height || a.format != b.format)
        return false;
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.row(y), b.row(y), std::size_t(a.width) * 4) != 0)
            return false;
    return true;
}

PixelImage croppedPicture(const PixelImage& image, const Rect& rect) {
    const int left = int(rect.x);
    const int top = int(rect.y);
    // Position and size are truncated toward zero, so 10.7 becomes 10.
    auto target = PixelImage::allocate(int(rect.width), int(rect.height), image.format);
    for (int y = 0; y < target.image.height; ++y)
        std::memcpy(target.bytes + target.image.stride * std::size_t(y),
                    image.row(top + y) + std::size_t(left) * 4, target.image.stride);
    return target.image;
}

PixelImage scaledPicture(const PixelImage& image, int width, int height) {
    auto target = PixelImage::allocate(width, height, image.format);
    if (image.isNull())
        return target.image;
    for (int y = 0; y < target.image.height; ++y) {
        // The source row is y * sourceHeight / height, capped at the last row. Scaling 3 rows down
        // to 2 picks rows 0 and 1.
        const int sourceY = std::min(image.height - 1, y * image.height / height);
        for (int x = 0; x < target.image.width; ++x) {
            const int sourceX = std::min(image.width - 1, x * image.width / width);
            std::memcpy(target.bytes + target.image.stride * std::size_t(y) + std::size_t(x) * 4,
                        image.row(sourceY) + std::size_t(sourceX) * 4, 4);
        }
    }
    return target.image;
}

} // namespace quillet
