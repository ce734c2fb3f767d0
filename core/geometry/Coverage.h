// Whether a rectangle is hidden under others: every point of it lies inside at least one of
// them. Used to tell when a window is fully covered by the windows stacked above it.
#pragma once

#include "core/geometry/Rect.h"

#include <span>

namespace quillet {

// An empty or non-finite target counts as covered: nothing of it can show. Empty and
// non-finite covers are ignored.
bool isCoveredBy(const Rect& target, std::span<const Rect> covers);

} // namespace quillet
