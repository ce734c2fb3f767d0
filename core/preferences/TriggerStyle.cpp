#include "core/preferences/TriggerStyle.h"

namespace quillet {

std::string_view rawValue(TriggerStyle style) {
    switch (style) {
    case TriggerStyle::sage:
        return "鼠尾草绿";
    case TriggerStyle::amber:
        return "琥珀橙";
    case TriggerStyle::rose:
        return "玫瑰粉";
    }
    return "鼠尾草绿";
}

std::optional<TriggerStyle> triggerStyleFromRawValue(std::string_view raw) {
    for (const TriggerStyle style : allTriggerStyles)
        if (rawValue(style) == raw)
            return style;
    return std::nullopt;
}

} // namespace quillet
