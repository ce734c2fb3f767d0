/*
 * Converts trigger styles to their stored tokens and back by exact byte comparison.
 */
#include "core/preferences/TriggerStyle.h"

namespace quillet {

// at() throws for a value outside the enumerators.
std::string_view rawValue(TriggerStyle style) {
    return triggerStyleRawValues.at(static_cast<std::size_t>(style));
}

std::optional<TriggerStyle> triggerStyleFromRawValue(std::string_view raw) {
    for (const TriggerStyle style : allTriggerStyles)
        if (rawValue(style) == raw)
            return style;
    return std::nullopt;
}

} // namespace quillet
