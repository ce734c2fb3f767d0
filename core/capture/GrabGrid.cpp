/*
 * Example at 30 fps: interval 33,333,333; a frame at 60,000,000 gives max(66,666,666, 76,666,666)
 * = 76,666,666.
 */
#include "core/capture/GrabGrid.h"

#include <algorithm>

namespace quillet {

std::int64_t nextGrabTime(std::int64_t lastFrame, int framesPerSecond) {
    const std::int64_t interval = 1'000'000'000 / std::max(1, framesPerSecond);
    const std::int64_t nextMoment = (lastFrame / interval + 1) * interval;
    return std::max(nextMoment, lastFrame + interval / 2);
}

} // namespace quillet
