/*
 * Accumulates clamped time steps and maps the total onto the loop.
 */
#include "core/onboarding/IllustrationTimeline.h"

#include <algorithm>
#include <cmath>

namespace quillet {

void IllustrationTimeline::resume(double now) {
    lastTick = now;
}

void IllustrationTimeline::tick(double now) {
    // Example: after a 0.5 s stall it adds only 0.1; a clock that stepped back adds 0.
    counted += std::clamp(now - lastTick, 0.0, maximumStep);
    lastTick = now;
}

double IllustrationTimeline::progress() const {
    // counted never goes below 0, so fmod keeps the result in [0, 1).
    return std::fmod(counted, loopDuration) / loopDuration;
}

} // namespace quillet
