/*
 * Fits a content size into bounds and turns view points into device pixels, both floored to whole
 * pixels.
 */
#include "core/capture/FrameFit.h"

#include <algorithm>
#include <cmath>

namespace quillet::FrameFit {

namespace {

// A size computed as points x ratio may miss a whole number by a rounding error.
double wholePixels(double value) {
    // The tolerance makes 2.9999999 count as 3 rather than 2.
    return std::floor(value + 1e-6);
}

} // namespace

Size fitted(Size content, Size bounds) {
    if (content.isEmpty() || bounds.isEmpty())
        return {};
    const double width = wholePixels(bounds.width);
    const double height = wholePixels(bounds.height);
    if (width < 1 || height < 1)
        return {};
    // Compares shapes by cross-multiplying. Example: 1920x1080 in 400x300: 576000 >= 432000, so
    // the width limits and the height is round(400*1080/1920) = 225.
    if (content.width * height >= content.height * width)
        return {width, std::clamp(std::round(width * content.height / content.width), 1.0, height)};
    return {std::clamp(std::round(height * content.width / content.height), 1.0, width), height};
}

Size pixelBox(Size viewPoints, double devicePixelRatio) {
    // A NaN ratio also fails the test and counts as 1.
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    const Size box{wholePixels(viewPoints.width * ratio), wholePixels(viewPoints.height * ratio)};
    return box.isEmpty() ? Size{} : box;
}

} // namespace quillet::FrameFit
