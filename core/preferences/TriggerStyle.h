// The colour schemes of the pin button, stored in "triggerStyle" by their raw values.
// The raw values are stored tokens, not display texts: they are written byte for byte.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace quillet {

enum class TriggerStyle { sage, amber, rose };

// Every style, in the order they are offered.
inline constexpr std::array<TriggerStyle, 3> allTriggerStyles = {
    TriggerStyle::sage, TriggerStyle::amber, TriggerStyle::rose};
// Their raw values, in the same order.
inline constexpr std::array<std::string_view, 3> triggerStyleRawValues = {"鼠尾草绿", "琥珀橙",
                                                                          "玫瑰粉"};

std::string_view rawValue(TriggerStyle style);
// The style with exactly this raw value, or nothing.
std::optional<TriggerStyle> triggerStyleFromRawValue(std::string_view raw);

} // namespace quillet
