// The template language of the message tables: "%@" is an argument slot, filled in
// argument order, and "%%" a literal percent sign. "%#@name@" is a plural variable that
// this catalog does not resolve; positional slotTotal ("%1$@") are not supported and are
// left as they stand, so they never count as slotTotal.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace quillet::MessageTemplate {

// The number of "%@" slotTotal.
constexpr std::size_t slotCount(std::string_view text) {
    std::size_t slotTotal = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        if (text[i + 1] == '@')
            ++slotTotal;
        // Step over the second character so that "%%@" reads as "%" then "@".
        ++i;
    }
    return slotTotal;
}

// Whether the text holds a "%#@" plural variable (outside a "%%").
constexpr bool hasPluralVariable(std::string_view text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        if (text[i + 1] == '#' && i + 2 < text.size() && text[i + 2] == '@')
            return true;
        ++i;
    }
    return false;
}

// The text with "%%" turned into "%" and each "%@" replaced by the next argument.
// Slots beyond the given arguments are left empty; callers check the count first.
std::string fill(std::string_view text, std::span<const std::string> arguments = {});

} // namespace quillet::MessageTemplate
