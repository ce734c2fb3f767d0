/*
 * Filters unusable window bounds and compares two readings component by component.
 */
#include "core/sourcetracking/SourceWindowBounds.h"

#include <cmath>

namespace quillet {

std::optional<Rect> usableWindowBounds(const Rect& bounds) {
    if (!bounds.isFinite() || bounds.isEmpty())
        return std::nullopt;
    return bounds;
}

bool areWindowBoundsNear(const Rect& a, const Rect& b) {
    const double differences[] = {a.x - b.x, a.y - b.y, a.width - b.width, a.height - b.height};
    for (double d : differences)
        if (!std::isfinite(d) || std::abs(d) > windowBoundsNearness)
            return false;
    return true;
}

} // namespace quillet
