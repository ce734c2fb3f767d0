// Reads the two tables of one language directory, shipped as XML property lists:
// Localizable.strings (a dictionary of raw key to template) and
// Localizable.stringsdict (raw key to a dictionary whose "count" dictionary holds the
// "one" and "other" forms). A missing, unreadable or malformed file is an empty table.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace quillet {

// The singular and plural template of one key; either may be missing.
struct PluralForms {
    std::optional<std::string> one;
    std::optional<std::string> other;

    friend bool operator==(const PluralForms&, const PluralForms&) = default;
};

using StringsTable = std::map<std::string, std::string, std::less<>>;
using PluralsTable = std::map<std::string, PluralForms, std::less<>>;

namespace LocalizationTableReader {

// Empty unless the root is a dictionary whose every value is a string.
StringsTable readStrings(const std::filesystem::path& file);
// Only entries whose "count" is a dictionary; everything else in the file is ignored.
PluralsTable readPlurals(const std::filesystem::path& file);

} // namespace LocalizationTableReader

} // namespace quillet
