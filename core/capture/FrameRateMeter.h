// Counts events (frames delivered, frames drawn) and tells their rate over the last seconds,
// for `quillet stats`. Times are seconds on any steady clock, never decreasing.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>

namespace quillet {

class FrameRateMeter {
public:
    // The longest window a rate is asked for; older counts are forgotten.
    explicit FrameRateMeter(double horizonSeconds = 5) : horizon(horizonSeconds) {}

    // Counting begins at `now` (without a call, at the first event).
    void start(double now);
    // `count` events happened at `now`.
    void add(double now, std::uint64_t count = 1);
    // Events per second over the `window` seconds up to `now` (at most the horizon). Before
    // a whole window has passed since counting began, over the time since then instead, so a
    // new mini window does not read as slow.
    double ratePerSecond(double now, double window) const;
    double ratePerSecond(double now) const { return ratePerSecond(now, horizon); }
    std::uint64_t total() const { return sum; }
    double horizonSeconds() const { return horizon; }

private:
    void forgetBefore(double time);

    double horizon;
    std::deque<std::pair<double, std::uint64_t>> recent;
    std::uint64_t sum = 0;
    double begin = -1;
};

} // namespace quillet
