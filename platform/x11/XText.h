// Window texts as UTF-8. X properties carry text as Latin-1 (STRING), UTF-8 (UTF8_STRING) or
// COMPOUND_TEXT; clients also write broken UTF-8 and trailing NULs. Everything above this layer
// gets valid UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quillet {

std::string utf8FromLatin1(std::string_view latin1);
// Invalid sequences become U+FFFD; valid input comes back unchanged.
std::string validUtf8(std::string_view bytes);
// Text properties may end in NULs (C strings written whole); they are not part of the text.
std::string_view withoutTrailingNuls(std::string_view bytes);
// WM_CLASS holds "instance\0class\0"; either part may be missing or empty.
std::pair<std::optional<std::string>, std::optional<std::string>>
splitWmClass(std::string_view bytes);

} // namespace quillet
