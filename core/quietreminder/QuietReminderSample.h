// A frame reduced to a 32 x 32 grid of grey levels, row by row: enough to tell a changed
// picture from a still one without keeping the frame.
#pragma once

#include <cstdint>
#include <vector>

namespace quillet {

struct QuietReminderSample {
    std::vector<std::uint8_t> luminance;

    // Changed when the grids differ in size, or when at least `minimumChangedSamples` cells
    // moved by more than `tolerance` grey levels.
    bool differs(const QuietReminderSample& other, std::uint8_t tolerance,
                 int minimumChangedSamples) const;

    friend bool operator==(const QuietReminderSample&, const QuietReminderSample&) = default;
};

} // namespace quillet
