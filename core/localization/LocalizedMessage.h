// A message as it travels through the program: a key and its typed arguments. Texts
// that are stored and drawn later stay in this form, so a language switch re-renders
// them.
//
//     message("关闭")                                   // by source text, checked at compile time
//     message("捕获停止：%@", error.description)       // one argument per "%@"
//     message(MessageKey::updateCachedAvailable, version, checkedAt)
//
// message() refuses to compile when the text is not in the list, when the number of
// arguments differs from the key's, or when an argument does not fit its kind
// (integers for counts, system-clock time points for dates, text for the rest). A key
// known only at run time is put into LocalizedMessage directly, with MessageArgument
// values.
#pragma once

#include "core/localization/MessageArgument.h"
#include "core/localization/MessageKey.h"
#include "core/localization/SourceText.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace quillet {

struct LocalizedMessage {
    explicit LocalizedMessage(MessageKey messageKey,
                              std::vector<MessageArgument> messageArguments = {})
        : key(messageKey), arguments(std::move(messageArguments)) {}

    MessageKey key;
    std::vector<MessageArgument> arguments;

    friend bool operator==(const LocalizedMessage&, const LocalizedMessage&) = default;
};

namespace detail {

// Reaching one of these while compiling names what is wrong with a message() call.
void messageArgumentCountDiffersFromTheKey();
void messageArgumentDoesNotFitItsKind();

template <class T>
inline constexpr bool isCountValue =
    std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
    !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t> &&
    !std::is_same_v<T, wchar_t>;

template <class T> inline constexpr bool isDateValue = std::is_convertible_v<T, MessageTime>;

template <class T>
inline constexpr bool isTextValue = std::is_convertible_v<const T&, std::string_view>;

template <class T> consteval bool fitsKind(MessageArgumentKind kind) {
    using Value = std::remove_cvref_t<T>;
    switch (kind) {
    case MessageArgumentKind::count:
        return isCountValue<Value>;
    case MessageArgumentKind::date:
        return isDateValue<Value>;
    case MessageArgumentKind::version:
    case MessageArgumentKind::publicText:
        return isTextValue<Value>;
    }
    return false;
}

template <class T> MessageArgument makeArgument(MessageArgumentKind kind, T&& value) {
    using Value = std::remove_cvref_t<T>;
    if constexpr (isCountValue<Value>) {
        return MessageArgument::count(static_cast<std::int64_t>(value));
    } else if constexpr (isDateValue<Value>) {
        return MessageArgument::date(MessageTime(value));
    } else {
        std::string text{std::string_view(value)};
        return kind == MessageArgumentKind::version ? MessageArgument::version(std::move(text))
                                                    : MessageArgument::publicText(std::move(text));
    }
}

} // namespace detail

// The key and argument types of one message() call, checked when it is compiled.
template <class... Args> class MessageFormat {
public:
    template <std::size_t N>
    consteval MessageFormat(const char (&text)[N]) : key(messageKey(text)) {
        check();
    }
    template <std::size_t N>
    consteval MessageFormat(const char8_t (&text)[N]) : key(messageKey(text)) {
        check();
    }
    consteval MessageFormat(MessageKey messageKey) : key(messageKey) { check(); }

    MessageKey key;

private:
    consteval void check() const {
        const auto kinds = argumentTypes(key);
        if (kinds.size() != sizeof...(Args))
            detail::messageArgumentCountDiffersFromTheKey();
        [[maybe_unused]] std::size_t i = 0;
        if (!(detail::fitsKind<Args>(kinds[i++]) && ...))
            detail::messageArgumentDoesNotFitItsKind();
    }
};

template <class... Args>
LocalizedMessage message(MessageFormat<std::type_identity_t<Args>...> format, Args&&... args) {
    [[maybe_unused]] const auto kinds = argumentTypes(format.key);
    [[maybe_unused]] std::size_t i = 0;
    return LocalizedMessage(format.key,
                            {detail::makeArgument(kinds[i++], std::forward<Args>(args))...});
}

} // namespace quillet
