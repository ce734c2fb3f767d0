// The user's preferred interface languages as desktop programs read them from the
// locale environment: the LANGUAGE list first, then the messages locale (LC_ALL, else
// LC_MESSAGES, else LANG). Codesets (".UTF-8") and modifiers ("@euro") are dropped;
// "C" and "POSIX" state no preference.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillet {

struct LocaleEnvironment {
    std::optional<std::string> language; // LANGUAGE, colon-separated
    std::optional<std::string> lcAll;
    std::optional<std::string> lcMessages;
    std::optional<std::string> lang;
};

// Most preferred first, e.g. {"de_AT", "en_US"}; empty when nothing is stated.
std::vector<std::string> preferredLanguages(const LocaleEnvironment& environment);

} // namespace quillet
