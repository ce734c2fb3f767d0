#include "core/capture/FramePacer.h"

#include <algorithm>
#include <utility>

namespace quillet {

namespace {

constexpr double mostCredit = 2;
// In frame intervals: how far after the frame before it a frame is on schedule. Below one, so
// that the main thread's jitter in receiving frames does not make one of them wait.
constexpr double onSchedule = 0.75;

} // namespace

void FramePacer::setFrameRate(int framesPerSecond) {
    rate = std::max(1, framesPerSecond);
}

double FramePacer::creditAt(double now) const {
    if (!lastDrawn)
        return mostCredit;
    return std::min(mostCredit, credit + (now - *lastDrawn) * rate);
}

double FramePacer::frameArrived(double now) {
    const std::optional<double> before = std::exchange(lastArrived, now);
    if (!lastDrawn)
        return 0;
    const double spaced = *lastDrawn + 0.5 / rate - now;
    if (before && now - *before >= onSchedule / rate)
        return std::max(0.0, spaced);
    const double earned = (1 - creditAt(now)) / rate;
    return std::max({0.0, spaced, earned});
}

void FramePacer::frameDrawn(double now) {
    credit = std::max(0.0, creditAt(now) - 1);
    lastDrawn = now;
}

} // namespace quillet
