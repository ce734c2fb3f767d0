// Turns a message into text in the interface language. The tables of the eight
// languages are read once from the language bundle (one "<language>.lproj" directory
// per language); after that the catalog is an immutable value. Every lookup resolves
// the effective language again from the stored choice and the preferred-language
// list it is given, so a language switch needs no reload.
#pragma once

#include "core/localization/AppLanguage.h"
#include "core/localization/LocaleFormatting.h"
#include "core/localization/LocalizationTableReader.h"
#include "core/localization/LocalizedMessage.h"
#include "core/localization/MessageKey.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

class LocalizationCatalog {
public:
    // The tables of `bundle`; empty tables when there is none or a piece is missing.
    explicit LocalizationCatalog(std::optional<std::filesystem::path> bundle);
    static LocalizationCatalog withDefaultBundle() { return LocalizationCatalog(defaultBundle()); }

    // The bundle of the running program (see bundleForProgram); nothing when there is none.
    static std::optional<std::filesystem::path> defaultBundle();
    // "QuilletLocalization.bundle" next to `program`, where the build puts it, or else in the
    // data directory of the installation `program` belongs to (<prefix>/share/quillet next to
    // <prefix>/bin); nothing when neither is a directory.
    static std::optional<std::filesystem::path>
    bundleForProgram(const std::filesystem::path& program);

    // The message in the effective language of `language`; if that table lacks the key,
    // the English template filled with numbers and dates of the effective language.
    // Always a string: a missing template or a template whose slots do not match the
    // arguments gives the failure text, never a partly filled one.
    std::string text(const LocalizedMessage& message, AppLanguage language,
                     std::span<const std::string> preferredLanguages,
                     const LocaleFormatting& formatting) const;
    // The translation of a source text known only at run time (a stored token); the
    // text itself, unchanged, when it has no key.
    std::string text(std::string_view sourceText, AppLanguage language,
                     std::span<const std::string> preferredLanguages,
                     const LocaleFormatting& formatting) const;

    // Audit: the raw keys of the effective language's strings and plurals tables.
    std::set<std::string> keys(AppLanguage language,
                               std::span<const std::string> preferredLanguages = {}) const;
    // Audit: the keys, in case order, whose template is missing or empty.
    std::vector<MessageKey> missingKeys(AppLanguage language,
                                        std::span<const std::string> preferredLanguages = {}) const;
    // Audit: the slots of the key's template, or nothing when it has none.
    std::optional<std::size_t>
    formatSlots(MessageKey key, AppLanguage language,
                std::span<const std::string> preferredLanguages = {}) const;

    // Tables by language identifier ("zh-Hans" ... "es"); every selectable language has
    // an entry, possibly empty.
    const std::map<std::string, StringsTable, std::less<>>& strings() const { return stringTables; }
    const std::map<std::string, PluralsTable, std::less<>>& plurals() const { return pluralTables; }
    const std::optional<std::filesystem::path>& resourceBundleURL() const { return bundleLocation; }

private:
    const StringsTable& stringsFor(std::string_view language) const;
    const PluralsTable& pluralsFor(std::string_view language) const;
    std::string failureText(std::string_view effective) const;

    std::map<std::string, StringsTable, std::less<>> stringTables;
    std::map<std::string, PluralsTable, std::less<>> pluralTables;
    std::optional<std::filesystem::path> bundleLocation;
};

} // namespace quillet
