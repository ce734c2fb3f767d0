// Debounces the live size of a source window: a size is applied only once two readings in
// a row agree within a point, so a window being dragged larger is followed once it settles.
#pragma once

#include "core/geometry/Size.h"

#include <optional>

namespace quillet {

class SourceWindowSizeTracker {
public:
    // Readings within this many points of the previous one count as the same size.
    static constexpr double tolerance = 1;

    // Feeds one reading (nothing: the window had no size this time). Returns the size to
    // apply, or nothing while the size is not settled.
    std::optional<Size> update(std::optional<Size> size);

    std::optional<Size> pendingSize;
};

} // namespace quillet
