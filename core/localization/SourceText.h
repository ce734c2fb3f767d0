// Messages named by their simplified-Chinese source text. In code, messageKey("关闭")
// resolves at compile time and refuses to compile when the text is not in the message
// list; SourceText::keys serves texts that are only known at run time, such as a
// stored placement token.
#pragma once

#include "core/localization/MessageKey.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quillet {

namespace detail {

// Reaching this while compiling means the quoted text is not a source text of
// MessageKeyList.inc (a typo, or a text that was never added).
void sourceTextIsNotInTheMessageList();

template <class Char>
constexpr bool sameText(std::basic_string_view<Char> text, std::string_view source) {
    if (text.size() != source.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (static_cast<char>(text[i]) != source[i])
            return false;
    return true;
}

template <class Char> consteval MessageKey keyForSourceText(std::basic_string_view<Char> text) {
    for (MessageKey key : allMessageKeys)
        if (origin(key) != MessageOrigin::named && sameText(text, sourceText(key)))
            return key;
    sourceTextIsNotInTheMessageList();
    return MessageKey{};
}

} // namespace detail

template <std::size_t N> consteval MessageKey messageKey(const char (&text)[N]) {
    return detail::keyForSourceText(std::string_view(text, N - 1));
}

template <std::size_t N> consteval MessageKey messageKey(const char8_t (&text)[N]) {
    return detail::keyForSourceText(std::u8string_view(text, N - 1));
}

class SourceText {
public:
    SourceText() = delete;

    // Every generated key by its current source text; built on first use.
    static const std::unordered_map<std::string, MessageKey>& keys();
};

} // namespace quillet
