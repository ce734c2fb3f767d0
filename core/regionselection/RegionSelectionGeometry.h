// The arithmetic of a region selection: the rectangle a drag frames inside the chosen window,
// whether it is large enough to pin, where it lies in that window as fractions, and its size
// label. Every rectangle is in one space (the overlay's), and the window's frame is the one
// measurement taken when the selection began: the clamp and the fractions agree.
#pragma once

#include "core/geometry/Point.h"
#include "core/geometry/Rect.h"
#include "core/geometry/Size.h"

#include <optional>
#include <string>

namespace quillet::RegionSelectionGeometry {

// The smallest region that can be pinned.
inline constexpr Size minimumSize = {80, 60};

// The rectangle spanned by `anchor` (where the drag began, inside `window`) and `point`
// clamped into `window`; empty when nothing of it is inside `window`.
Rect dragRect(Point anchor, Point point, const Rect& window);
bool isLargeEnough(const Rect& selection);
// `rect` as fractions of `frame` from its top-left corner; nothing for an empty frame.
std::optional<Rect> relativeRect(const Rect& rect, const Rect& frame);
// "320 × 180": each side's whole part.
std::string sizeLabel(Size size);

} // namespace quillet::RegionSelectionGeometry
