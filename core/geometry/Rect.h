// An axis-aligned rectangle: origin plus size. Which corner the origin is depends on the
// space it lives in (see CoordinateSpaces.h); the arithmetic here does not care.
#pragma once

#include "core/geometry/Point.h"
#include "core/geometry/Size.h"

#include <optional>

namespace quillet {

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    static Rect from(Point origin, Size size) {
        return {origin.x, origin.y, size.width, size.height};
    }

    Point origin() const { return {x, y}; }
    Size size() const { return {width, height}; }

    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }

    // No positive area (also true for NaN sizes).
    bool isEmpty() const { return size().isEmpty(); }
    // Every component is a finite number.
    bool isFinite() const;

    // Half-open on the far edges, like the window server's hit tests.
    bool contains(Point p) const;
    bool contains(const Rect& other) const;
    bool intersects(const Rect& other) const { return intersection(other).has_value(); }
    // The overlap with a positive area, or nothing.
    std::optional<Rect> intersection(const Rect& other) const;
    // Shrunk by dx and dy on each side (negative values grow it).
    Rect insetBy(double dx, double dy) const;
    Rect offsetBy(double dx, double dy) const { return {x + dx, y + dy, width, height}; }
    // The smallest rectangle with integer edges that contains this one.
    Rect integral() const;

    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace quillet
