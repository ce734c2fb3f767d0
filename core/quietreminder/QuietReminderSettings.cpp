#include "core/quietreminder/QuietReminderSettings.h"

#include <algorithm>
#include <cmath>

namespace quillet {

double QuietReminderSettings::clamped(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0)
        return defaultThreshold;
    // std::round rounds halves away from zero.
    return std::clamp(std::round(seconds), minimumThreshold, maximumThreshold);
}

} // namespace quillet
