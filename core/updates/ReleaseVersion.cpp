/*
 * Parses dotted decimal version text into up to three numeric components, stopping at the first
 * part that is empty, has a non-digit or does not fit in 32 bits.
 */
#include "core/updates/ReleaseVersion.h"

#include <charconv>

namespace quillet {

std::optional<ReleaseVersion> ReleaseVersion::parse(std::string_view text) {
    if (text.empty() || text.size() > 32)
        return std::nullopt;
    ReleaseVersion version;
    std::size_t index = 0;
    std::size_t start = 0;
    while (true) {
        if (index == version.components.size())
            return std::nullopt;
        const std::size_t dot = text.find('.', start);
        const std::string_view part = text.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (part.empty())
            return std::nullopt;
        for (const char c : part)
            if (c < '0' || c > '9')
                return std::nullopt;
        // from_chars reports a value above 4294967295 as out of range.
        const auto [end, error] =
            std::from_chars(part.data(), part.data() + part.size(), version.components[index]);
        if (error != std::errc() || end != part.data() + part.size())
            return std::nullopt;
        ++index;
        // The last part ends the text; components not reached keep their zero, so "2" gives 2.0.0.
        if (dot == std::string_view::npos)
            return version;
        start = dot + 1;
    }
}

} // namespace quillet
