/*
 * Loads per-language strings and plurals tables from the bundle once, at construction, and answers
 * every lookup from them. text() resolves the effective language and falls back to the English
 * table when the effective one lacks the key or holds it empty. It picks a plural form from the
 * first count argument, checks the template's slots against the arguments, and fills them with
 * values formatted for the effective locale. Any missing or mismatched template yields
 * failureText, which itself falls back to a fixed English sentence. The audit methods read only
 * the effective language's tables, without the English fallback.
 */
#include "core/localization/LocalizationCatalog.h"

#include "core/localization/MessageTemplate.h"
#include "core/localization/SourceText.h"

#include <system_error>

namespace quillet {

namespace {

// Languages without an entry get these shared empty tables, so stringsFor and pluralsFor can
// always return a reference.
const StringsTable emptyStrings;
const PluralsTable emptyPlurals;

constexpr std::string_view lastResortFailureText = "Request failed.";

// Folds only ASCII A–Z; every other byte, including UTF-8, must match exactly.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

// Any error while opening or advancing gives an empty list rather than a partial one, so no
// language is found from a half-read directory.
std::vector<std::filesystem::path> listEntries(const std::filesystem::path& directory) {
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    std::filesystem::directory_iterator it(directory, error);
    // increment(error) reports failure through `error` instead of throwing.
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error))
        entries.push_back(it->path());
    if (error)
        return {};
    return entries;
}

// The one entry named "<language>.lproj" in any letter case; nothing when none or
// several match, so an ambiguous bundle never picks a table at random.
std::optional<std::filesystem::path>
languageDirectory(const std::vector<std::filesystem::path>& entries, std::string_view language) {
    const std::string wanted = std::string(language) + ".lproj";
    std::optional<std::filesystem::path> match;
    for (const auto& entry : entries) {
        if (!equalIgnoringCase(entry.filename().string(), wanted))
            continue;
        if (match)
            return std::nullopt;
        match = entry;
    }
    return match;
}

// Which plural form a count takes in the table language.
bool takesSingular(std::string_view tableLanguage, std::int64_t n) {
    // French takes the singular for 0 as well as 1, so a count of 0 picks "one" in French but
    // "other" in English. Chinese, Japanese and Korean always take "other". The remaining
    // languages treat only 1 as singular, so -1 takes "other".
    if (tableLanguage == "fr")
        return n == 0 || n == 1;
    if (tableLanguage == "zh-Hans" || tableLanguage == "zh-Hant" || tableLanguage == "ja" ||
        tableLanguage == "ko")
        return false;
    return n == 1;
}

std::string formatArgument(const MessageArgument& argument, std::string_view locale,
                           const LocaleFormatting& formatting) {
    switch (argument.kind()) {
    case MessageArgumentKind::count: {
        std::string text = formatting.count(argument.countValue(), locale);
        // When the locale formatter returns empty, the plain digits are used, so 1234 becomes
        // "1234".
        return text.empty() ? std::to_string(argument.countValue()) : text;
    }
    case MessageArgumentKind::date:
        return formatting.date(argument.dateValue(), locale);
    case MessageArgumentKind::version:
    case MessageArgumentKind::publicText:
        return argument.text();
    }
    // Reached only for a kind value outside the enumeration.
    return {};
}

} // namespace

// Every selectable language gets an entry, even without a directory, so strings() and plurals()
// list all of them. A missing or ambiguous directory leaves that language's tables empty.
LocalizationCatalog::LocalizationCatalog(std::optional<std::filesystem::path> bundle)
    : bundleLocation(std::move(bundle)) {
    const auto entries =
        bundleLocation ? listEntries(*bundleLocation) : std::vector<std::filesystem::path>{};
    for (AppLanguage language : selectableAppLanguages) {
        const std::string identifier(rawValue(language));
        StringsTable strings;
        PluralsTable plurals;
        if (auto directory = languageDirectory(entries, identifier)) {
            // The two files are read independently, so a malformed strings file empties only that
            // table.
            strings = LocalizationTableReader::readStrings(*directory / "Localizable.strings");
            plurals = LocalizationTableReader::readPlurals(*directory / "Localizable.stringsdict");
        }
        stringTables.emplace(identifier, std::move(strings));
        pluralTables.emplace(identifier, std::move(plurals));
    }
}

std::optional<std::filesystem::path> LocalizationCatalog::defaultBundle() {
    std::error_code error;
    // Resolves the running executable through the Linux proc filesystem; if that fails, there is
    // no bundle.
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    return bundleForProgram(program);
}

std::optional<std::filesystem::path>
LocalizationCatalog::bundleForProgram(const std::filesystem::path& program) {
    constexpr std::string_view name = "QuilletLocalization.bundle";
    const std::filesystem::path directory = program.parent_path();
    // The candidates are tried in order, so a bundle beside the binary wins. An error from
    // is_directory counts as "not a directory". lexically_normal removes the ".." steps of the
    // relative data path without touching the filesystem.
    for (const auto& bundle : {directory / name, directory / QUILLET_DATA_DIR_FROM_BINARY / name}) {
        std::error_code error;
        if (std::filesystem::is_directory(bundle, error))
            return bundle.lexically_normal();
    }
    return std::nullopt;
}

const StringsTable& LocalizationCatalog::stringsFor(std::string_view language) const {
    auto it = stringTables.find(language);
    return it == stringTables.end() ? emptyStrings : it->second;
}

const PluralsTable& LocalizationCatalog::pluralsFor(std::string_view language) const {
    auto it = pluralTables.find(language);
    return it == pluralTables.end() ? emptyPlurals : it->second;
}

std::string LocalizationCatalog::failureText(std::string_view effective) const {
    const auto& table = stringsFor(effective);
    // Uses the effective language's table with no English fallback and fills no arguments.
    auto it = table.find(rawValue(MessageKey::requestFailed));
    // An empty failure template would leave a blank where an error belongs.
    if (it == table.end() || it->second.empty())
        return std::string(lastResortFailureText);
    return MessageTemplate::fill(it->second);
}

std::string LocalizationCatalog::text(const LocalizedMessage& message, AppLanguage language,
                                      std::span<const std::string> preferredLanguages,
                                      const LocaleFormatting& formatting) const {
    // Resolved afresh on every call from the stored choice and the preferred list, so a language
    // switch takes effect without a reload.
    const std::string_view effective = rawValue(effectiveLanguage(language, preferredLanguages));
    const std::string_view key = rawValue(message.key);

    const auto& effectiveStrings = stringsFor(effective);
    auto found = effectiveStrings.find(key);
    // For example, if the effective language is French and its template for the key is missing or
    // empty, the English table supplies the template.
    const std::string_view tableLanguage =
        (found != effectiveStrings.end() && !found->second.empty())
            ? effective
            : rawValue(AppLanguage::english);

    const auto& strings = stringsFor(tableLanguage);
    auto entry = strings.find(key);
    // If English lacks the key too, the failure text still comes in the effective language.
    if (entry == strings.end() || entry->second.empty())
        return failureText(effective);
    std::string_view chosen = entry->second;

    const auto& plurals = pluralsFor(tableLanguage);
    // Only the first count argument decides the form, and the loop stops there. A missing form
    // keeps the strings-table template.
    if (auto plural = plurals.find(key); plural != plurals.end()) {
        for (const auto& argument : message.arguments) {
            if (argument.kind() != MessageArgumentKind::count)
                continue;
            const auto& form = takesSingular(tableLanguage, argument.countValue())
                                   ? plural->second.one
                                   : plural->second.other;
            if (form)
                chosen = *form;
            break;
        }
    }

    // The whole message is rejected rather than partly filled. A leftover plural variable, or two
    // slots with one argument, gives the failure text.
    if (MessageTemplate::hasPluralVariable(chosen) ||
        MessageTemplate::slotCount(chosen) != message.arguments.size())
        return failureText(effective);

    std::vector<std::string> arguments;
    arguments.reserve(message.arguments.size());
    for (const auto& argument : message.arguments)
        arguments.push_back(formatArgument(argument, effective, formatting));
    return MessageTemplate::fill(chosen, arguments);
}

std::string LocalizationCatalog::text(std::string_view sourceText, AppLanguage language,
                                      std::span<const std::string> preferredLanguages,
                                      const LocaleFormatting& formatting) const {
    const auto& keys = SourceText::keys();
    auto it = keys.find(std::string(sourceText));
    // A source text with no key is returned untranslated.
    if (it == keys.end())
        return std::string(sourceText);
    // The message is built with no arguments, so a key whose template has slots gives the failure
    // text.
    return text(LocalizedMessage(it->second), language, preferredLanguages, formatting);
}

std::set<std::string>
LocalizationCatalog::keys(AppLanguage language,
                          std::span<const std::string> preferredLanguages) const {
    const std::string_view effective = rawValue(effectiveLanguage(language, preferredLanguages));
    std::set<std::string> keys;
    // Keys present in both the strings and plurals tables appear once in the set.
    for (const auto& [key, value] : stringsFor(effective))
        keys.insert(key);
    for (const auto& [key, value] : pluralsFor(effective))
        keys.insert(key);
    return keys;
}

std::vector<MessageKey>
LocalizationCatalog::missingKeys(AppLanguage language,
                                 std::span<const std::string> preferredLanguages) const {
    // Checks the strings table only. An empty template counts as missing, and the result follows
    // the order of allMessageKeys.
    const auto& strings = stringsFor(rawValue(effectiveLanguage(language, preferredLanguages)));
    std::vector<MessageKey> missing;
    for (MessageKey key : allMessageKeys) {
        auto it = strings.find(rawValue(key));
        if (it == strings.end() || it->second.empty())
            missing.push_back(key);
    }
    return missing;
}

std::optional<std::size_t>
LocalizationCatalog::formatSlots(MessageKey key, AppLanguage language,
                                 std::span<const std::string> preferredLanguages) const {
    const auto& strings = stringsFor(rawValue(effectiveLanguage(language, preferredLanguages)));
    auto it = strings.find(rawValue(key));
    // A key present with an empty template still reaches slotCount here, whereas missingKeys
    // reports it as missing.
    if (it == strings.end())
        return std::nullopt;
    return MessageTemplate::slotCount(it->second);
}

} // namespace quillet
