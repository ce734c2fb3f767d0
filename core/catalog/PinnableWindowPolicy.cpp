#include "core/catalog/PinnableWindowPolicy.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <string_view>
#include <vector>

namespace quillet {

namespace {

constexpr std::string_view computerUse = "chatgpt computer use";

// Decodes one UTF-8 sequence at `at`, advancing it. A malformed byte decodes as U+FFFD and
// advances by one, so broken titles are still searched.
char32_t nextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    std::size_t length = 0;
    char32_t value = 0;
    if ((lead & 0xe0) == 0xc0) {
        length = 2;
        value = lead & 0x1f;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3;
        value = lead & 0x0f;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4;
        value = lead & 0x07;
    } else {
        ++at;
        return U'\uFFFD';
    }
    if (at + length > text.size()) {
        ++at;
        return U'\uFFFD';
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80) {
            ++at;
            return U'\uFFFD';
        }
        value = (value << 6) | (byte(at + i) & 0x3f);
    }
    at += length;
    return value;
}

// Simple Unicode case folding, as far as it can produce a character of the searched
// phrase: ASCII capitals, and LATIN SMALL LETTER LONG S, which folds to "s". Every other
// character folds to something that can never match the ASCII phrase, so it is left alone.
char32_t folded(char32_t c) {
    if (c >= U'A' && c <= U'Z')
        return c - U'A' + U'a';
    if (c == U'\u017F')
        return U's';
    return c;
}

bool isOurs(const PinnableWindowFacts& window, const OwnApplicationIdentity& own) {
    if (own.processId > 0 && window.ownerProcessId == own.processId)
        return true;
    return own.bundleIdentifier && window.bundleIdentifier &&
           *own.bundleIdentifier == *window.bundleIdentifier;
}

// Whether the title contains "ChatGPT Computer Use" in any letter case.
bool mentionsComputerUse(std::string_view title) {
    std::vector<char32_t> text;
    text.reserve(title.size());
    for (std::size_t at = 0; at < title.size();)
        text.push_back(folded(nextCodePoint(title, at)));
    for (std::size_t start = 0; start + computerUse.size() <= text.size(); ++start) {
        std::size_t i = 0;
        while (i < computerUse.size() && text[start + i] == static_cast<char32_t>(computerUse[i]))
            ++i;
        if (i == computerUse.size())
            return true;
    }
    return false;
}

} // namespace

bool PinnableWindowPolicy::allows(const PinnableWindowFacts& window,
                                  const OwnApplicationIdentity& own) {
    if (!window.frame.isFinite())
        return false;
    if (!(window.frame.width >= minimumWidth))
        return false;
    if (!(window.frame.height >= minimumHeight))
        return false;
    if (isOurs(window, own))
        return false;
    if (window.bundleIdentifier == "com.apple.dock")
        return false;
    static constexpr std::array<std::string_view, 3> systemApplications = {"Window Server", "Dock",
                                                                           "程序坞"};
    if (window.applicationName) {
        for (std::string_view name : systemApplications)
            if (*window.applicationName == name)
                return false;
    }
    if (!window.title || window.title->empty())
        return false;
    return !mentionsComputerUse(*window.title);
}

} // namespace quillet
