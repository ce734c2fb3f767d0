// The geometry rules of source-window tracking: which window bounds are usable, and when
// two readings of a window's bounds describe the same place.
#pragma once

#include "core/geometry/Rect.h"

#include <optional>

namespace quillet {

// The bounds when every component is finite and the size is positive; otherwise nothing.
std::optional<Rect> usableWindowBounds(const Rect& bounds);

// Readings of one window from two sources (or two moments) agree when x, y, width and
// height each differ by at most this many points.
inline constexpr double windowBoundsNearness = 2;

bool areWindowBoundsNear(const Rect& a, const Rect& b);

} // namespace quillet
