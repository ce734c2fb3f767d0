// The closed set of messages the program can show, generated from MessageKeyList.inc.
// Named keys carry dotted raw values ("windows.count") and exist only in the language
// tables; generated keys stand for a simplified-Chinese source text and have the raw
// value "ui." plus the 12 hex digits of their case name.
#pragma once

#include "core/localization/MessageArgument.h"
#include "core/localization/MessageTemplate.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

namespace quillet {

enum class MessageKey : std::uint16_t {
#define QUILLET_NAMED_MESSAGE(name, raw, ...) name,
#define QUILLET_SOURCE_MESSAGE(name, text) name,
#define QUILLET_REWORDED_MESSAGE(name, text) name,
#include "core/localization/MessageKeyList.inc"
#undef QUILLET_NAMED_MESSAGE
#undef QUILLET_SOURCE_MESSAGE
#undef QUILLET_REWORDED_MESSAGE
};

// How a key came about: named, generated from its current source text, or generated
// from an earlier wording of a text that was reworded since.
enum class MessageOrigin : std::uint8_t { named, source, reworded };

namespace detail {

inline constexpr std::size_t maximumMessageArguments = 8;
inline constexpr std::size_t maximumRawValueLength = 40;

struct MessageKeyInfo {
    std::array<char, maximumRawValueLength> raw{};
    std::size_t rawLength = 0;
    MessageOrigin origin = MessageOrigin::named;
    std::string_view sourceText;
    std::array<MessageArgumentKind, maximumMessageArguments> argumentKinds{};
    std::size_t argumentCount = 0;
};

// Called only while building the table at compile time: reaching one of these names a
// malformed entry of MessageKeyList.inc in the compiler's error.
void rawValueTooLong();
void tooManyMessageArguments();
void generatedCaseNameIsNotM12HexDigits();

constexpr void appendRaw(MessageKeyInfo& info, std::string_view part) {
    if (info.rawLength + part.size() > maximumRawValueLength)
        rawValueTooLong();
    for (char c : part)
        info.raw[info.rawLength++] = c;
}

constexpr MessageKeyInfo namedKey(std::string_view raw,
                                  std::initializer_list<MessageArgumentKind> kinds) {
    MessageKeyInfo info;
    appendRaw(info, raw);
    if (kinds.size() > maximumMessageArguments)
        tooManyMessageArguments();
    for (MessageArgumentKind kind : kinds)
        info.argumentKinds[info.argumentCount++] = kind;
    return info;
}

constexpr bool isLowerHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

constexpr MessageKeyInfo generatedKey(MessageOrigin origin, std::string_view caseName,
                                      std::string_view text) {
    if (caseName.size() != 13 || caseName[0] != 'm')
        generatedCaseNameIsNotM12HexDigits();
    for (char c : caseName.substr(1))
        if (!isLowerHexDigit(c))
            generatedCaseNameIsNotM12HexDigits();
    MessageKeyInfo info;
    info.origin = origin;
    info.sourceText = text;
    appendRaw(info, "ui.");
    appendRaw(info, caseName.substr(1));
    const std::size_t slotTotal = MessageTemplate::slotCount(text);
    if (slotTotal > maximumMessageArguments)
        tooManyMessageArguments();
    for (std::size_t i = 0; i < slotTotal; ++i)
        info.argumentKinds[info.argumentCount++] = MessageArgumentKind::publicText;
    return info;
}

inline constexpr auto messageKeyInfo = [] {
    using enum MessageArgumentKind;
    return std::array{
#define QUILLET_NAMED_MESSAGE(name, raw, ...) namedKey(raw, {__VA_ARGS__}),
#define QUILLET_SOURCE_MESSAGE(name, text) generatedKey(MessageOrigin::source, #name, text),
#define QUILLET_REWORDED_MESSAGE(name, text) generatedKey(MessageOrigin::reworded, #name, text),
#include "core/localization/MessageKeyList.inc"
#undef QUILLET_NAMED_MESSAGE
#undef QUILLET_SOURCE_MESSAGE
#undef QUILLET_REWORDED_MESSAGE
    };
}();

constexpr const MessageKeyInfo& info(MessageKey key) {
    return messageKeyInfo[static_cast<std::size_t>(key)];
}

} // namespace detail

inline constexpr std::size_t messageKeyCount = detail::messageKeyInfo.size();

// Every key, in case order.
inline constexpr auto allMessageKeys = [] {
    std::array<MessageKey, messageKeyCount> keys{};
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = static_cast<MessageKey>(i);
    return keys;
}();

constexpr std::string_view rawValue(MessageKey key) {
    const auto& entry = detail::info(key);
    return {entry.raw.data(), entry.rawLength};
}

// The kinds of the arguments the key's template expects, in order.
constexpr std::span<const MessageArgumentKind> argumentTypes(MessageKey key) {
    const auto& entry = detail::info(key);
    return {entry.argumentKinds.data(), entry.argumentCount};
}

constexpr MessageOrigin origin(MessageKey key) {
    return detail::info(key).origin;
}

// The simplified-Chinese source text of a generated key; empty for a named key.
constexpr std::string_view sourceText(MessageKey key) {
    return detail::info(key).sourceText;
}

// The key whose raw value is exactly `raw`, or nothing.
std::optional<MessageKey> messageKeyFromRawValue(std::string_view raw);

} // namespace quillet
