#include "core/capture/FramePacer.h"

#include <algorithm>

namespace quillet {

void FramePacer::setFrameRate(int framesPerSecond) {
    rate = std::max(1, framesPerSecond);
}

double FramePacer::delayForFrame(double now) const {
    if (!lastDrawn)
        return 0;
    const double due = *lastDrawn + 1.0 / rate;
    return std::max(0.0, due - now);
}

} // namespace quillet
