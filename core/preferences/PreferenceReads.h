// The ways a stored value is read. They differ per key and are part of the stored
// format: a flag that holds anything but a boolean reads as its default, while a
// plain boolean read turns numbers and strings into a truth value as well.
#pragma once

#include "core/preferences/PreferenceStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillet::PreferenceReads {

// A stored boolean, else `fallback` (absent or any other type).
bool flag(const PreferenceStore& store, std::string_view key, bool fallback);
// Absent is false; a number is true when non-zero; a string when it says "YES" or
// "true" (any case) or starts with a non-zero number; data is false.
bool boolean(const PreferenceStore& store, std::string_view key);
// Absent is 0; booleans are 0 or 1; a string's leading number, else 0; data is 0.
double number(const PreferenceStore& store, std::string_view key);
// As `number`, but doubles are truncated towards zero and a string contributes its
// leading integer; results beyond the integer range saturate.
std::int64_t integer(const PreferenceStore& store, std::string_view key);
// A stored double, else nothing (an integer does not count).
std::optional<double> typedDouble(const PreferenceStore& store, std::string_view key);
// A stored string, else nothing.
std::optional<std::string> string(const PreferenceStore& store, std::string_view key);

// The leading decimal number of `text` after white space, or 0 when there is none
// (also when it does not fit a double).
double leadingNumber(std::string_view text);
// The leading decimal integer of `text` after white space, or 0 when there is none.
std::int64_t leadingInteger(std::string_view text);

} // namespace quillet::PreferenceReads
