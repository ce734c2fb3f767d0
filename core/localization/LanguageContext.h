// What the language controller last announced: the stored choice, the language in
// effect, and a revision that grows by one with every announcement.
#pragma once

#include <cstdint>
#include <string>

namespace quillet {

struct LanguageContext {
    std::string preference;        // raw value of the stored choice, e.g. "system"
    std::string effectiveLanguage; // raw value of a concrete language, never "system"
    std::string localeIdentifier;  // the same as effectiveLanguage
    std::uint64_t revision = 0;

    friend bool operator==(const LanguageContext&, const LanguageContext&) = default;
};

} // namespace quillet
