// How one stored setting is described: its name, the type its writers store, how its readers
// read it (the reading conventions of PreferenceReads.h), its default, its range and how
// values outside the range are brought into it. The descriptors themselves are in
// PreferenceKeys.h; PreferenceAccess.h reads and writes through them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

namespace quillet {

// What the writers store.
enum class PreferenceType : std::uint8_t { boolean, integer, real, string };

enum class PreferenceReading : std::uint8_t {
    // A stored boolean, else the default.
    flag,
    // The platform's boolean read: numbers and strings have a truth value too.
    plainBoolean,
    // The platform's number read (absent is 0), then the clamp.
    number,
    // As `number`, truncated to a whole number.
    integer,
    // A stored double, else the default; then the clamp.
    typedNumber,
    // A stored string as it stands; absent or another type is no value.
    string,
    // One of the tokens; anything else is the default.
    token,
    // One of the tokens; an older value that mentions the left-hand token anywhere reads as
    // that token, anything else as the default.
    placement,
};

// What a reader makes of a number it has read.
enum class PreferenceClamp : std::uint8_t {
    // Not above zero (or not a number): the default; otherwise into the range.
    positiveIntoRange,
    // Not a number: the default; otherwise into the range.
    intoRange,
    // The quiet-reminder clamp (QuietReminderSettings::clamped): whole units in the range.
    quietReminder,
};

// What a writer does with a number it is given.
enum class PreferenceWriteClamp : std::uint8_t {
    // A number that is not finite is refused; any other goes into the range.
    intoRange,
    // Stored as a reader would read it.
    asRead,
};

struct PreferenceRange {
    double low = 0;
    double high = 0;
};

using PreferenceDefault = std::variant<bool, std::int64_t, double, std::string_view>;

struct PreferenceDescriptor {
    // The name it is stored under. A stored format: renaming it loses every user's value.
    std::string_view key;
    PreferenceType type;
    PreferenceReading reading;
    // What the reader gives when nothing usable is stored.
    PreferenceDefault fallback;
    // Numbers only.
    std::optional<PreferenceRange> range = std::nullopt;
    PreferenceClamp clamp = PreferenceClamp::positiveIntoRange;
    PreferenceWriteClamp writeClamp = PreferenceWriteClamp::intoRange;
    // The strings its writers accept (stored identifiers, written byte for byte); empty
    // when any string goes.
    std::span<const std::string_view> tokens = {};

    // The key, wherever a key is asked for.
    constexpr operator std::string_view() const { return key; }
};

} // namespace quillet
