#include "core/cli/TextColumns.h"

#include <algorithm>

namespace quillet {

std::size_t textWidth(const std::string& text) {
    // Every byte but a continuation byte starts a character.
    return static_cast<std::size_t>(std::ranges::count_if(
        text, [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

std::string paddedColumn(const std::string& text, std::size_t columns, std::size_t gap) {
    const std::size_t width = textWidth(text);
    return text + std::string((columns > width ? columns - width : 0) + gap, ' ');
}

} // namespace quillet
