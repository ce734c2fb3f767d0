/*
 * Reads LANGUAGE, LC_ALL, LC_MESSAGES and LANG in that order, and lets `preferredLanguages` turn
 * them into a list. An unset variable is passed as `nullopt`.
 */
#include "app/localization/SystemPreferredLanguages.h"

#include "core/localization/PreferredLanguages.h"

#include <cstdlib>
#include <optional>

namespace quillet {

namespace {

std::optional<std::string> variable(const char* name) {
    if (const char* value = std::getenv(name))
        return std::string(value);
    return std::nullopt;
}

} // namespace

std::vector<std::string> systemPreferredLanguages() {
    return preferredLanguages(
        {variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"), variable("LANG")});
}

} // namespace quillet
