/*
 * Keeps one window list with the pointer position and time it was read. value returns the list
 * only while both are close to the current ones, and store replaces all three.
 */
#include "core/hovertrigger/HoverTriggerWindowCache.h"

#include <cmath>

namespace quillet {

const std::vector<HoverTriggerWindow>* HoverTriggerWindowCache::value(Point at, double time) const {
    if (!windows)
        return nullptr;
    // Written so that NaN anywhere misses.
    const bool fresh = time >= capturedAt && time - capturedAt < maximumAge;
    // The comparison is strict, so a move of exactly 0.5 points on either axis misses.
    const bool still = std::abs(at.x - point.x) < maximumPointerMove &&
                       std::abs(at.y - point.y) < maximumPointerMove;
    return fresh && still ? &*windows : nullptr;
}

void HoverTriggerWindowCache::store(std::vector<HoverTriggerWindow> list, Point at, double time) {
    windows = std::move(list);
    point = at;
    capturedAt = time;
}

} // namespace quillet
