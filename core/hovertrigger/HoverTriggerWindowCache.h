// The last window list the hover trigger read, reused while the pointer stays put: a tick with
// a still pointer costs no X round trips.
#pragma once

#include "core/geometry/Point.h"
#include "core/hovertrigger/HoverTriggerWindow.h"

#include <optional>
#include <vector>

namespace quillet {

class HoverTriggerWindowCache {
public:
    static constexpr double maximumAge = 0.6;
    // Per axis, in points.
    static constexpr double maximumPointerMove = 0.5;

    // The stored list when it was read less than `maximumAge` ago (and not in the future) for
    // a pointer less than `maximumPointerMove` away on each axis; otherwise nothing.
    const std::vector<HoverTriggerWindow>* value(Point point, double time) const;
    void store(std::vector<HoverTriggerWindow> windows, Point point, double time);

private:
    std::optional<std::vector<HoverTriggerWindow>> windows;
    Point point = {};
    double capturedAt = 0;
};

} // namespace quillet
