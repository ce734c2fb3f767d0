/*
 * Clamps width-to-height ratios into [minimumAspectRatio, maximumAspectRatio], turns unusable
 * input into 1, and fits a size by changing its height only.
 */
#include "core/geometry/AspectRatio.h"

#include <algorithm>
#include <cmath>

namespace quillet {

double clampedAspectRatio(double ratio) {
    // Zero, negatives and NaN all fail `ratio > 0` and give 1; +infinity passes and clamps to 10.
    if (std::isnan(ratio) || !(ratio > 0))
        return 1.0;
    return std::clamp(ratio, minimumAspectRatio, maximumAspectRatio);
}

double clampedAspectRatio(Size size) {
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || !(size.width > 0) ||
        !(size.height >= 0))
        return 1.0;
    // A positive width over a zero height is an endlessly wide shape, so it gets the widest ratio
    // without dividing.
    if (size.height == 0)
        return maximumAspectRatio;
    return clampedAspectRatio(size.width / size.height);
}

Size sizeWithClampedAspectRatio(Size size) {
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || !(size.width > 0) ||
        !(size.height > 0))
        return size;
    const double ratio = size.width / size.height;
    const double clamped = clampedAspectRatio(ratio);
    if (clamped == ratio)
        return size;
    // Example: 200 x 10 has ratio 20, clamped to 10, so the height becomes 200 / 10 = 20.
    return {size.width, size.width / clamped};
}

} // namespace quillet
