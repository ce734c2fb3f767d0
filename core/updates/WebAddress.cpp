#include "core/updates/WebAddress.h"

#include <charconv>

namespace quillet {

namespace {

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The characters of RFC 3986 outside the host's brackets: unreserved, the general
// delimiters but "[" and "]", the sub-delimiters, and "%" (checked for its two hex digits).
bool isAddressCharacter(char c) {
    if (isAlpha(c) || isDigit(c))
        return true;
    constexpr std::string_view others = "-._~:/?#@!$&'()*+,;=%";
    return others.find(c) != std::string_view::npos;
}

bool hasOnlyAddressCharacters(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!isAddressCharacter(c))
            return false;
        // The two digits must exist: for "%4" at the end, i + 2 equals the size and the text is
        // refused, while "%41" passes.
        if (c == '%' &&
            (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])))
            return false;
    }
    return true;
}

bool isValidScheme(std::string_view scheme) {
    if (scheme.empty() || !isAlpha(scheme.front()))
        return false;
    for (const char c : scheme)
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.')
            return false;
    return true;
}

bool isValidHostName(std::string_view host) {
    if (host.empty())
        return false;
    for (const char c : host)
        if (!isAlpha(c) && !isDigit(c) && c != '-' && c != '.')
            return false;
    return true;
}

bool isValidIpv6Literal(std::string_view literal) {
    // Checks the brackets and the allowed characters only; at least one character must sit between
    // the brackets.
    if (literal.size() < 3 || literal.front() != '[' || literal.back() != ']')
        return false;
    for (const char c : literal.substr(1, literal.size() - 2))
        if (!isHexDigit(c) && c != ':' && c != '.')
            return false;
    return true;
}

std::optional<std::uint16_t> parsePort(std::string_view text) {
    // More than five digits is refused before conversion, and 0 or values above 65535 after it, so
    // "65536" and "0" fail while "00080" gives 80.
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

} // namespace

std::optional<WebAddress> WebAddress::parse(std::string_view text) {
    // The first "://" ends the scheme, so text without it, like "mailto:x", is refused.
    const std::size_t schemeEnd = text.find("://");
    if (schemeEnd == std::string_view::npos)
        return std::nullopt;
    WebAddress address;
    address.scheme = std::string(text.substr(0, schemeEnd));
    if (!isValidScheme(address.scheme))
        return std::nullopt;

    std::string_view rest = text.substr(schemeEnd + 3);
    // The fragment is split off before the query, so a "?" inside the fragment stays part of it.
    if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
        address.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
        address.query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    const std::size_t pathStart = rest.find('/');
    std::string_view authority = rest.substr(0, pathStart);
    if (pathStart != std::string_view::npos)
        address.path = std::string(rest.substr(pathStart));

    // Brackets belong to an IPv6 host only; everything else is checked character by
    // character.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        // The last "@" splits, so "a@b@host" gives user information "a@b".
        address.userInfo = std::string(authority.substr(0, at));
        authority = authority.substr(at + 1);
    }
    std::string_view portText;
    bool hasPort = false;
    if (authority.starts_with('[')) {
        // The first "]" closes the literal; anything after it must be a colon and port, so
        // "[::1]x" is refused.
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        address.host = std::string(authority.substr(0, close + 1));
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':')
                return std::nullopt;
            hasPort = true;
            portText = after.substr(1);
        }
        if (!isValidIpv6Literal(address.host))
            return std::nullopt;
    } else {
        const std::size_t colon = authority.find(':');
        address.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) {
            hasPort = true;
            portText = authority.substr(colon + 1);
        }
        if (!isValidHostName(address.host))
            return std::nullopt;
    }
    if (hasPort) {
        // A colon with nothing after it gives empty port text, which parsePort refuses.
        address.port = parsePort(portText);
        if (!address.port)
            return std::nullopt;
    }

    // Absent optional parts are checked as empty text, which always passes.
    const auto userInfo = address.userInfo.value_or("");
    const auto query = address.query.value_or("");
    const auto fragment = address.fragment.value_or("");
    if (!hasOnlyAddressCharacters(userInfo) || !hasOnlyAddressCharacters(address.path) ||
        !hasOnlyAddressCharacters(query) || !hasOnlyAddressCharacters(fragment))
        return std::nullopt;
    // A second "#" cannot be part of a fragment; "@" in the user information was split off
    // at the last one, so none is left there.
    if (fragment.find('#') != std::string::npos)
        return std::nullopt;
    return address;
}

} // namespace quillet
