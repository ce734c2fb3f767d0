// Plain-text tables for the command line's replies: columns padded by characters, not bytes,
// so names in any script line up.
#pragma once

#include <cstddef>
#include <string>

namespace quillet {

// The number of characters of UTF-8 `text`.
std::size_t textWidth(const std::string& text);
// `text` padded with spaces to `columns` characters, then `gap` spaces.
std::string paddedColumn(const std::string& text, std::size_t columns, std::size_t gap);

} // namespace quillet
