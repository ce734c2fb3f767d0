// The two global spaces and the one rule between them.
//
// Window-server space: window bounds, capture rectangles, accessibility positions, region
// rectangles; origin at the top-left, y grows downwards.
// Screen space: screens, panels, the pointer; origin at the bottom-left, y grows upwards.
// P is the first screen's maximum y in window-server (X root) coordinates, which is what
// Screens::primaryMaxY() reports. The conversion is its own inverse; the two names only say
// which way the caller is going.
#pragma once

#include "core/geometry/Point.h"
#include "core/geometry/Rect.h"

namespace quillet {

// y' = P - y - height
inline Rect screenRectFromWindowServer(const Rect& r, double primaryMaxY) {
    return {r.x, primaryMaxY - r.y - r.height, r.width, r.height};
}
inline Rect windowServerRectFromScreen(const Rect& r, double primaryMaxY) {
    return {r.x, primaryMaxY - r.y - r.height, r.width, r.height};
}

// y' = P - y
inline Point screenPointFromWindowServer(Point p, double primaryMaxY) {
    return {p.x, primaryMaxY - p.y};
}
inline Point windowServerPointFromScreen(Point p, double primaryMaxY) {
    return {p.x, primaryMaxY - p.y};
}

} // namespace quillet
