/*
 * Turns the locale variables into an ordered list of language tags: every usable entry of LANGUAGE
 * in its order, then at most one tag from the first of LC_ALL, LC_MESSAGES and LANG that is set
 * and not empty. Repeated tags are kept, so LANGUAGE="de" with LANG="de" gives {"de", "de"}.
 */
#include "core/localization/PreferredLanguages.h"

#include <string_view>

namespace quillet {

namespace {

// "de_AT.UTF-8@euro" -> "de_AT"; nothing for C, POSIX and empty names.
std::optional<std::string> languageTag(std::string_view locale) {
    // With neither "." nor "@" present, find_first_of gives npos and substr keeps the whole name.
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX")
        return std::nullopt;
    return std::string(locale);
}

} // namespace

std::vector<std::string> preferredLanguages(const LocaleEnvironment& environment) {
    std::vector<std::string> tags;
    if (environment.language) {
        std::string_view list = *environment.language;
        while (!list.empty()) {
            const auto colon = list.find(':');
            if (auto tag = languageTag(list.substr(0, colon)))
                tags.push_back(std::move(*tag));
            // Empty entries, as in "de::en" or a trailing colon, produce no tag; the list shrinks
            // each round, so the loop ends.
            list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
        }
    }
    // An empty variable counts as unset, as in the C library.
    for (const auto* variable : {&environment.lcAll, &environment.lcMessages, &environment.lang}) {
        if (!*variable || (*variable)->empty())
            continue;
        if (auto tag = languageTag(**variable))
            tags.push_back(std::move(*tag));
        // Stops at the first set variable even when it names C or POSIX, so LC_ALL=C hides LANG.
        break;
    }
    return tags;
}

} // namespace quillet
