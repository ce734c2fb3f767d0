// A point in one of the two global spaces (see CoordinateSpaces.h), in points.
#pragma once

namespace quillet {

struct Point {
    double x = 0;
    double y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

} // namespace quillet
