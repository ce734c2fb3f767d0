// Seconds on the monotonic clock: the time base of every controller's timing (delays, grace
// periods, frame pacing, animation). Controllers take a clock so tests can set their own;
// this is the one they use otherwise.
#pragma once

#include <chrono>

namespace quillet {

inline double uptimeSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace quillet
