/*
 * Pure helpers for a region drag: clamping the pointer into the window, framing the rectangle,
 * testing it against the minimum size, and expressing it as fractions and a label.
 */
#include "core/regionselection/RegionSelectionGeometry.h"

#include <algorithm>
#include <cmath>

namespace quillet::RegionSelectionGeometry {

Rect dragRect(Point anchor, Point point, const Rect& window) {
    if (window.isEmpty())
        return {};
    // Only the pointer is clamped, not the anchor, so a drag past the edge stops at it: with
    // window x 0-100, anchor 40 and pointer 150, the width is 60.
    const Point clamped{std::clamp(point.x, window.minX(), window.maxX()),
                        std::clamp(point.y, window.minY(), window.maxY())};
    const Rect spanned{std::min(anchor.x, clamped.x), std::min(anchor.y, clamped.y),
                       std::abs(clamped.x - anchor.x), std::abs(clamped.y - anchor.y)};
    return spanned.intersection(window).value_or(Rect{});
}

bool isLargeEnough(const Rect& selection) {
    return selection.width >= minimumSize.width && selection.height >= minimumSize.height;
}

std::optional<Rect> relativeRect(const Rect& rect, const Rect& frame) {
    if (frame.isEmpty() || !frame.isFinite())
        return std::nullopt;
    // With the window at x 100 and width 400, a rect at x 200 with width 100 becomes x 0.25, width
    // 0.25.
    return Rect{(rect.minX() - frame.minX()) / frame.width,
                (rect.minY() - frame.minY()) / frame.height, rect.width / frame.width,
                rect.height / frame.height};
}

std::string sizeLabel(Size size) {
    const auto whole = [](double value) {
        return std::isfinite(value) ? std::to_string(static_cast<long long>(std::trunc(value)))
                                    : std::string("0");
    };
    return whole(size.width) + " \u00d7 " + whole(size.height);
}

} // namespace quillet::RegionSelectionGeometry
