// An absolute web address split into its parts, read strictly: every character must be one a
// web address may carry (percent escapes complete), the scheme is followed by "//" and a
// host, a port is 1 to 65535. Parts are kept as written (percent escapes and letter case
// unchanged); comparing them is the caller's rule.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

struct WebAddress {
    std::string scheme;
    // Everything before "@" in the authority, when there is an "@" (even an empty one).
    std::optional<std::string> userInfo;
    // A name, an IPv4 address, or an IPv6 address in brackets.
    std::string host;
    std::optional<std::uint16_t> port;
    // Empty or starting with "/".
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    static std::optional<WebAddress> parse(std::string_view text);

    friend bool operator==(const WebAddress&, const WebAddress&) = default;
};

} // namespace quillet
