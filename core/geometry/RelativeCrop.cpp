/*
 * Turns a region kept as fractions into whole-pixel crop bounds inside an image.
 */
#include "core/geometry/RelativeCrop.h"

namespace quillet {

std::optional<Rect> relativeCropRect(Size imageSize, const Rect& relative) {
    if (imageSize.isEmpty() || !relative.isFinite())
        return std::nullopt;
    const Rect scaled{relative.x * imageSize.width, relative.y * imageSize.height,
                      relative.width * imageSize.width, relative.height * imageSize.height};
    // Example: fractions {0.25, 0, 0.5, 1} on a 101 x 50 image scale to x 25.25..75.75, which
    // widen to 25..76.
    return scaled.integral().intersection(Rect{0, 0, imageSize.width, imageSize.height});
}

} // namespace quillet
