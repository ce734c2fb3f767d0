#include "app/capture/FrameImage.h"

#include <memory>

namespace quillet {

namespace {

using Pixels = std::shared_ptr<const std::uint8_t[]>;

void releasePixels(void* pixels) {
    delete static_cast<Pixels*>(pixels);
}

} // namespace

QImage frameImage(const PixelImage& frame) {
    if (frame.isNull()) {
        return {};
    }
    const QImage::Format format = frame.format == PixelFormat::bgra32Premultiplied
                                      ? QImage::Format_ARGB32_Premultiplied
                                      : QImage::Format_RGB32;
    // Read-only: a painter that wants to change it gets its own copy.
    return QImage(frame.pixels.get(), frame.width, frame.height, qsizetype(frame.stride), format,
                  releasePixels, new Pixels(frame.pixels));
}

} // namespace quillet
