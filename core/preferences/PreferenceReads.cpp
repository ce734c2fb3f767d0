/*
 * Turns stored values into booleans, numbers and strings. flag, typedDouble and string accept only
 * their exact stored type. boolean, number and integer convert across bool, int64, double and
 * string. A string becomes a number through leadingNumber or leadingInteger, which parse only a
 * leading numeric prefix after white space and an optional sign, and give 0 when there is none.
 * Absent keys read as false or 0, or as nothing for the optional readers.
 */
#include "core/preferences/PreferenceReads.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

namespace quillet::PreferenceReads {

namespace {

// Saturation bounds for truncated and for out-of-range integer text.
constexpr auto int64Min = std::numeric_limits<std::int64_t>::min();
constexpr auto int64Max = std::numeric_limits<std::int64_t>::max();

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Strips leading white space and a '+' sign; from_chars accepts neither. A number
// must start with a digit or a point, so "inf", "nan" and hex spellings read as 0.
std::string_view numberStart(std::string_view text) {
    // E.g. "  +12" becomes "12".
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    std::string_view rest = text;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-'))
        rest.remove_prefix(1);
    // "+-3" stops here because '-' is not a digit, and gives no number. "-.5" passes, while a lone
    // "." passes but then fails to parse.
    if (rest.empty() || !(isDigit(rest.front()) || rest.front() == '.'))
        return {};
    // A '-' is kept because from_chars accepts it.
    if (text.front() == '+')
        text.remove_prefix(1);
    return text;
}

std::int64_t truncated(double value) {
    if (std::isnan(value))
        return 0;
    // 2^63 is exact as a double; anything at or beyond it saturates.
    if (value >= 9223372036854775808.0)
        return int64Max;
    if (value <= -9223372036854775808.0)
        return int64Min;
    return static_cast<std::int64_t>(value);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        // Only ASCII letters are folded; other bytes must match exactly.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        return lower(x) == lower(y);
    });
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

double leadingNumber(std::string_view text) {
    text = numberStart(text);
    if (text.empty())
        return 0;
    // A number too large or too small for a double is no usable number either.
    double value = 0;
    // Parsing stops at the first character that cannot continue a number, so "12.5px" gives 12.5.
    // "1e999" is out of range and gives 0.
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    return result.ec == std::errc() ? value : 0;
}

std::int64_t leadingInteger(std::string_view text) {
    text = numberStart(text);
    if (text.empty())
        return 0;
    std::int64_t value = 0;
    // Stops at a decimal point, so "42.9" gives 42 and ".5" fails and gives 0.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return text.front() == '-' ? int64Min : int64Max;
    return result.ec == std::errc() ? value : 0;
}

bool flag(const PreferenceStore& store, std::string_view key, bool fallback) {
    const auto value = store.object(key);
    // Any other stored type, or no value at all, gives `fallback`.
    if (value && std::holds_alternative<bool>(*value))
        return std::get<bool>(*value);
    return fallback;
}

bool boolean(const PreferenceStore& store, std::string_view key) {
    const auto value = store.object(key);
    if (!value)
        return false;
    return std::visit(
        [](const auto& v) -> bool {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                return v;
            } else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, double>) {
                // A stored NaN compares unequal to 0 and so reads as true.
                return v != 0;
            } else if constexpr (std::is_same_v<T, std::string>) {
                const std::string_view text = trimmed(v);
                // E.g. " Yes " and "2abc" read as true, while "no", "0.0" and "" read as false.
                return equalsIgnoringCase(text, "yes") || equalsIgnoringCase(text, "true") ||
                       leadingNumber(text) != 0;
            } else {
                // Any remaining alternative, such as data, is false.
                return false;
            }
        },
        *value);
}

double number(const PreferenceStore& store, std::string_view key) {
    const auto value = store.object(key);
    if (!value)
        return 0;
    return std::visit(
        [](const auto& v) -> double {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>)
                return v ? 1.0 : 0.0;
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return static_cast<double>(v);
            else if constexpr (std::is_same_v<T, double>)
                return v;
            else if constexpr (std::is_same_v<T, std::string>)
                return leadingNumber(v);
            else
                return 0.0;
        },
        *value);
}

std::int64_t integer(const PreferenceStore& store, std::string_view key) {
    const auto value = store.object(key);
    if (!value)
        return 0;
    return std::visit(
        [](const auto& v) -> std::int64_t {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>)
                return v ? 1 : 0;
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return v;
            else if constexpr (std::is_same_v<T, double>)
                return truncated(v);
            else if constexpr (std::is_same_v<T, std::string>)
                return leadingInteger(v);
            else
                return 0;
        },
        *value);
}

std::optional<double> typedDouble(const PreferenceStore& store, std::string_view key) {
    const auto value = store.object(key);
    // A stored int64 is not promoted, so 1 here is nothing while 1.0 counts.
    if (value && std::holds_alternative<double>(*value))
        return std::get<double>(*value);
    return std::nullopt;
}

std::optional<std::string> string(const PreferenceStore& store, std::string_view key) {
    auto value = store.object(key);
    if (value && std::holds_alternative<std::string>(*value))
        return std::get<std::string>(std::move(*value));
    return std::nullopt;
}

} // namespace quillet::PreferenceReads
