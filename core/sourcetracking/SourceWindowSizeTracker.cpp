#include "core/sourcetracking/SourceWindowSizeTracker.h"

#include <cmath>

namespace quillet {

std::optional<Size> SourceWindowSizeTracker::update(std::optional<Size> size) {
    if (!size || !std::isfinite(size->width) || !std::isfinite(size->height) || size->isEmpty()) {
        // An unusable reading also drops the pending size, so the next valid reading needs one
        // more before it settles.
        pendingSize.reset();
        return std::nullopt;
    }
    const bool settled = pendingSize && std::abs(size->width - pendingSize->width) <= tolerance &&
                         std::abs(size->height - pendingSize->height) <= tolerance;
    // Stored even when settled, so each reading is compared with the latest one: 800 then 800.5
    // returns 800.5.
    pendingSize = size;
    return settled ? size : std::nullopt;
}

} // namespace quillet
