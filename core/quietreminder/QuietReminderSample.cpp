/*
 * Compares two reduced frames cell by cell and stops as soon as enough cells have moved past the
 * tolerance.
 */
#include "core/quietreminder/QuietReminderSample.h"

#include <cstdlib>

namespace quillet {

bool QuietReminderSample::differs(const QuietReminderSample& other, std::uint8_t tolerance,
                                  int minimumChangedSamples) const {
    if (luminance.size() != other.luminance.size())
        return true;
    int changed = 0;
    for (std::size_t i = 0; i < luminance.size(); ++i) {
        // With minimumChangedSamples 4, the fourth cell off by more than tolerance returns at
        // once; zero or less returns on the first such cell.
        if (std::abs(int(luminance[i]) - int(other.luminance[i])) > tolerance &&
            ++changed >= minimumChangedSamples)
            return true;
    }
    return false;
}

} // namespace quillet
