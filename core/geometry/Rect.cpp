/*
 * Rect's finite, containment, intersection, inset and whole-pixel rounding operations, all worked
 * out from the min and max edges.
 */
#include "core/geometry/Rect.h"

#include <algorithm>
#include <cmath>

namespace quillet {

bool Rect::isFinite() const {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height);
}

bool Rect::contains(Point p) const {
    // Half-open: a point exactly on maxX or maxY is outside, so two rectangles that share an edge
    // never both contain it.
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& other) const {
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() &&
           other.maxY() <= maxY();
}

std::optional<Rect> Rect::intersection(const Rect& other) const {
    const double left = std::max(minX(), other.minX());
    const double top = std::max(minY(), other.minY());
    const double right = std::min(maxX(), other.maxX());
    const double bottom = std::min(maxY(), other.maxY());
    // The negated comparisons make NaN edges, touching edges and disjoint rectangles all give
    // nothing; only an overlap with positive area is returned.
    if (!(right > left) || !(bottom > top))
        return std::nullopt;
    return Rect{left, top, right - left, bottom - top};
}

Rect Rect::insetBy(double dx, double dy) const {
    return {x + dx, y + dy, width - 2 * dx, height - 2 * dy};
}

Rect Rect::integral() const {
    const double left = std::floor(minX());
    const double top = std::floor(minY());
    // Example: {0.5, 1.2, 2, 1} has edges 0.5..2.5 and 1.2..2.2, which widen to {0, 1, 3, 2}.
    return {left, top, std::ceil(maxX()) - left, std::ceil(maxY()) - top};
}

} // namespace quillet
