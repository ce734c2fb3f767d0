// Small language bundles written to a temporary directory, and a formatter that shows
// which locale it was asked for.
#pragma once

#include "core/localization/LocaleFormatting.h"
#include "tests/support/TemporaryDirectory.h"

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quillet::test {

// "<value>@<locale>" for counts, "date:<seconds since the epoch>@<locale>" for dates.
class TaggingFormatting final : public LocaleFormatting {
public:
    std::string count(std::int64_t value, std::string_view locale) const override {
        if (countsFormatToNothing)
            return {};
        return std::to_string(value) + "@" + std::string(locale);
    }
    std::string date(MessageTime value, std::string_view locale) const override {
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(value.time_since_epoch());
        return "date:" + std::to_string(seconds.count()) + "@" + std::string(locale);
    }

    bool countsFormatToNothing = false;
};

using Entries = std::vector<std::pair<std::string, std::string>>;

// An XML property list whose root dictionary holds `entries` as strings.
std::string stringsPlist(const Entries& entries);
// A plural table: each key -> {"count" -> {"one", "other"}}; an empty form is left out.
struct PluralEntry {
    std::string key;
    std::string one;
    std::string other;
};
std::string pluralsPlist(const std::vector<PluralEntry>& entries);

// A language bundle folder in a temporary directory, removed on destruction.
class TemporaryBundle {
public:
    TemporaryBundle();

    const std::filesystem::path& path() const { return root; }
    // Writes `<directory>/<file>` with `contents`, creating the directory.
    void write(const std::string& directory, const std::string& file,
               const std::string& contents) const;

private:
    test::TemporaryDirectory directory{"quillet-l10n"};
    std::filesystem::path root;
};

} // namespace quillet::test
