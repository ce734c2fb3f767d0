#include "platform/x11/capture/FrameScaler.h"

#include "platform/x11/capture/AreaScaler.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace quillet {

namespace {

struct PixmanImageFree {
    void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanImageFree>;

PixelImage emptyFrame(PixelSize size, PixelFormat format, std::uint8_t*& bytes) {
    const std::size_t stride = std::size_t(size.width) * 4;
    // Every byte is written by the copy or the scaler, so the buffer is not cleared first.
    auto storage =
        std::make_shared_for_overwrite<std::uint8_t[]>(stride * std::size_t(size.height));
    bytes = storage.get();
    return PixelImage{size.width, size.height, stride, format, std::move(storage)};
}

// Copies (and scales, when the sizes differ) into a premultiplied ARGB target. The unused byte
// of a depth-24 picture is whatever the server left there; through pixman's ARGB target it
// becomes 0xff, as QImage's RGB32 format assumes.
void convertInto(const RawImage& source, pixman_format_code_t format, std::uint8_t* target,
                 PixelSize size) {
    // pixman only reads a source image; its API takes the pointer without const.
    PixmanImage from(pixman_image_create_bits(
        format, source.width, source.height,
        reinterpret_cast<std::uint32_t*>(const_cast<std::uint8_t*>(source.data)),
        int(source.stride)));
    PixmanImage to(pixman_image_create_bits(PIXMAN_a8r8g8b8, size.width, size.height,
                                            reinterpret_cast<std::uint32_t*>(target),
                                            size.width * 4));
    if (size == PixelSize{source.width, source.height}) {
        pixman_image_composite32(PIXMAN_OP_SRC, from.get(), nullptr, to.get(), 0, 0, 0, 0, 0, 0,
                                 size.width, size.height);
        return;
    }
    const double scaleX = double(source.width) / size.width;
    const double scaleY = double(source.height) / size.height;
    if (scaleX >= 1 && scaleY >= 1) {
        shrinkByArea({source.data, source.width, source.height, source.stride}, target, size.width,
                     size.height, std::size_t(size.width) * 4, format == PIXMAN_x8r8g8b8);
        return;
    }
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(scaleX),
                                pixman_double_to_fixed(scaleY));
    pixman_image_set_transform(from.get(), &transform);
    pixman_image_set_repeat(from.get(), PIXMAN_REPEAT_PAD);
    // Growing on at least one side (a shape clamped near 1:1 may shrink a little on the other).
    pixman_image_set_filter(from.get(), PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, from.get(), nullptr, to.get(), 0, 0, 0, 0, 0, 0,
                             size.width, size.height);
}

} // namespace

PixelImage framePicture(const RawImage& source, PixelSize size) {
    const bool alpha = source.depth == 32;
    const PixelFormat format = alpha ? PixelFormat::bgra32Premultiplied : PixelFormat::bgrx32;
    if (size.isEmpty()) {
        size = {source.width, source.height};
    }
    std::uint8_t* bytes = nullptr;
    PixelImage frame = emptyFrame(size, format, bytes);
    if (alpha && size == PixelSize{source.width, source.height}) {
        const std::size_t rowBytes = std::size_t(size.width) * 4;
        for (int y = 0; y < size.height; ++y) {
            std::memcpy(bytes + rowBytes * std::size_t(y),
                        source.data + source.stride * std::size_t(y), rowBytes);
        }
        return frame;
    }
    convertInto(source, alpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, bytes, size);
    return frame;
}

FramePictures framePictures(const RawImage& source, PixelSize primary, PixelSize secondary) {
    FramePictures pictures{framePicture(source, primary), {}};
    if (!secondary.isEmpty()) {
        pictures.secondary = framePicture(source, secondary);
    }
    return pictures;
}

PixelSize fitInside(PixelSize source, PixelSize bounds) {
    if (source.isEmpty() || bounds.isEmpty()) {
        return {1, 1};
    }
    const double scale =
        std::min(double(bounds.width) / source.width, double(bounds.height) / source.height);
    return {std::max(1, int(std::lround(source.width * scale))),
            std::max(1, int(std::lround(source.height * scale)))};
}

} // namespace quillet
