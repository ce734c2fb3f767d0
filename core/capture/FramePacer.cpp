#include "core/capture/FramePacer.h"

#include <algorithm>

namespace quillet {

namespace {

constexpr double mostCredit = 2;

} // namespace

void FramePacer::setFrameRate(int framesPerSecond) {
    rate = std::max(1, framesPerSecond);
}

double FramePacer::creditAt(double now) const {
    if (!lastDrawn)
        return mostCredit;
    return std::min(mostCredit, credit + (now - *lastDrawn) * rate);
}

double FramePacer::delayForFrame(double now) const {
    if (!lastDrawn)
        return 0;
    const double spaced = *lastDrawn + 0.5 / rate - now;
    const double earned = (1 - creditAt(now)) / rate;
    return std::max({0.0, spaced, earned});
}

void FramePacer::frameDrawn(double now) {
    credit = creditAt(now) - 1;
    lastDrawn = now;
}

} // namespace quillet
