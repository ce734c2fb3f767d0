/*
 * Turns the kernel release and machine names into version and architecture strings, and checks a
 * release base URL, built in or given as a replacement, before use. Each helper works on plain
 * ASCII rules with no locale. The URL check returns the address unchanged, or nothing.
 */
#include "core/environment/EnvironmentRules.h"

#include <array>
#include <charconv>
#include <cstdint>

namespace quillet::EnvironmentRules {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i];
        // Only ASCII capitals are lowered, so the prefix must be given in lowercase.
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        if (lower != prefix[i])
            return false;
    }
    return true;
}

bool isHostCharacter(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.';
}

} // namespace

std::string osVersionFromKernelRelease(std::string_view release) {
    std::array<std::uint32_t, 3> parts{};
    std::size_t position = 0;
    // Up to three dot-separated numbers are read; a non-digit ends the reading and missing parts
    // stay 0. So "6.8.0-45-generic" gives "6.8.0", "5.15" gives "5.15.0" and "abc" gives "0.0.0".
    for (std::size_t index = 0; index < parts.size(); ++index) {
        const std::size_t start = position;
        while (position < release.size() && isDigit(release[position]))
            ++position;
        if (position == start)
            break;
        const auto result =
            std::from_chars(release.data() + start, release.data() + position, parts[index]);
        // A number too large for 32 bits counts as 0 instead of failing.
        if (result.ec != std::errc())
            parts[index] = 0;
        if (position >= release.size() || release[position] != '.')
            break;
        ++position;
    }
    return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." +
           std::to_string(parts[2]);
}

std::string architectureFromMachine(std::string_view machine) {
    if (machine == "x86_64" || machine == "amd64")
        return "x86_64";
    if (machine == "aarch64" || machine == "arm64")
        return "arm64";
    return "unknown";
}

std::optional<std::string> validatedReleaseBaseURL(std::string_view address) {
    constexpr std::string_view scheme = "https://";
    if (!startsWithIgnoringCase(address, scheme))
        return std::nullopt;
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        // Spaces, control bytes and any byte above ASCII are refused.
        if (byte <= 0x20 || byte >= 0x7f)
            return std::nullopt;
    }
    if (address.find_first_of("?#") != std::string_view::npos)
        return std::nullopt;
    const std::string_view rest = address.substr(scheme.size());
    const std::string_view authority = rest.substr(0, rest.find('/'));
    // The port, if any, is digits after the last colon.
    std::string_view host = authority;
    if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        std::uint32_t number = 0;
        const auto result = std::from_chars(port.data(), port.data() + port.size(), number);
        if (port.empty() || !isDigit(port.front()) || result.ec != std::errc() ||
            result.ptr != port.data() + port.size() || number == 0 || number > 65535)
            return std::nullopt;
        host = authority.substr(0, colon);
    }
    if (host.empty() || host.front() == '.' || host.front() == '-')
        return std::nullopt;
    // The host may hold only letters, digits, "-" and ".", so an authority with "@" or a bracketed
    // address is refused.
    for (const char c : host)
        if (!isHostCharacter(c))
            return std::nullopt;
    return std::string(address);
}

std::optional<std::string> releaseBaseURL(std::string_view buildAddress, const char* replacement) {
    // A non-null replacement is used instead of the build address. If the replacement is not
    // valid, the result is empty, not the build address.
    return validatedReleaseBaseURL(replacement ? std::string_view(replacement) : buildAddress);
}

} // namespace quillet::EnvironmentRules
