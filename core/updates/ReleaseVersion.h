// A release's version: three unsigned 32-bit numbers (major, minor, patch), ordered
// component by component, so 1.10.0 is newer than 1.9.9.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quillet {

struct ReleaseVersion {
    std::array<std::uint32_t, 3> components{};

    // Dotted decimal text of 1 to 32 bytes with one to three non-empty parts, each at
    // most 4294967295 (leading zeros allowed); missing parts are 0, so "2.1" is 2.1.0.
    // Anything else ("1.2.3.4", "1..2", "v1.2", "1.2-beta", "") is nothing.
    static std::optional<ReleaseVersion> parse(std::string_view text);

    friend auto operator<=>(const ReleaseVersion&, const ReleaseVersion&) = default;
};

} // namespace quillet
