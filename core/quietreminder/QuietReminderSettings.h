// The fixed numbers of still-picture detection, and the clamp every threshold passes
// through, whether it comes from the settings slider or from the stored preference.
#pragma once

#include <cstdint>

namespace quillet {

struct QuietReminderSettings {
    static constexpr double defaultThreshold = 45;
    static constexpr double minimumThreshold = 5;
    static constexpr double maximumThreshold = 300;
    static constexpr double samplingInterval = 0.5;
    static constexpr int gridWidth = 32;
    static constexpr int gridHeight = 32;
    static constexpr std::uint8_t changeTolerance = 12;
    static constexpr int minimumChangedSamples = 4;

    // Whole seconds within the minimum and maximum; anything that is not a finite
    // number above zero is the default.
    static double clamped(double seconds);
};

} // namespace quillet
