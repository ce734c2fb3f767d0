/*
 * Keeps timed counts within the horizon, a total of all counts and the time counting began; a rate
 * sums the counts in its window and divides by the window or, for a young meter, by its age.
 */
#include "core/capture/FrameRateMeter.h"

#include <algorithm>

namespace quillet {

void FrameRateMeter::start(double now) {
    if (begin < 0)
        begin = now;
}

void FrameRateMeter::add(double now, std::uint64_t count) {
    // A zero count neither starts the meter nor is stored.
    if (count == 0)
        return;
    start(now);
    recent.emplace_back(now, count);
    sum += count;
    // Old entries are dropped only here; ratePerSecond filters by its own window.
    forgetBefore(now - horizon);
}

void FrameRateMeter::forgetBefore(double time) {
    while (!recent.empty() && recent.front().first <= time)
        recent.pop_front();
}

double FrameRateMeter::ratePerSecond(double now, double window) const {
    window = std::min(window, horizon);
    if (begin < 0 || window <= 0)
        return 0;
    const double start = now - window;
    std::uint64_t counted = 0;
    for (const auto& [time, count] : recent)
        if (time > start && time <= now)
            counted += count;
    // A young meter has seen less than a window.
    const double span = std::min(window, now - begin);
    if (span <= 0)
        return 0;
    return double(counted) / span;
}

} // namespace quillet
