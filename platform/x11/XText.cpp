/*
 * Turns the bytes of window texts into valid UTF-8. Latin-1 text is widened byte by byte. Any
 * other text is scanned one sequence at a time, and each byte that does not start a valid sequence
 * becomes U+FFFD. withoutTrailingNuls trims NUL padding, and splitWmClass uses it to cut a
 * WM_CLASS value into two Latin-1 parts.
 */
#include "platform/x11/XText.h"

namespace quillet {

std::string utf8FromLatin1(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (unsigned char ch : latin1) {
        if (ch < 0x80) {
            out.push_back(static_cast<char>(ch));
        } else {
            // The top two bits go into the lead byte and the low six bits into the continuation
            // byte: 0xE9 becomes 0xC3 0xA9.
            out.push_back(static_cast<char>(0xc0 | (ch >> 6)));
            out.push_back(static_cast<char>(0x80 | (ch & 0x3f)));
        }
    }
    return out;
}

namespace {

// Length of the valid UTF-8 sequence at the start of `s`, or 0 when it is not valid
// (overlong forms, surrogates and values above U+10FFFF included).
std::size_t validSequenceLength(std::string_view s) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    auto continuation = [&](std::size_t i) { return i < s.size() && (byte(i) & 0xc0) == 0x80; };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    // 0xC0 and 0xC1 are left out because they could only encode values below 0x80, which are
    // overlong.
    if (lead >= 0xc2 && lead <= 0xdf) {
        return continuation(1) ? 2 : 0;
    }
    if (lead >= 0xe0 && lead <= 0xef) {
        if (!continuation(1) || !continuation(2)) {
            return 0;
        }
        // After E0, a second byte below A0 would be overlong; after ED, a second byte of A0 or
        // more would encode a surrogate.
        if ((lead == 0xe0 && byte(1) < 0xa0) || (lead == 0xed && byte(1) >= 0xa0)) {
            return 0;
        }
        return 3;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) {
            return 0;
        }
        // After F0, a second byte below 90 is overlong; after F4, a second byte of 90 or more goes
        // past U+10FFFF.
        if ((lead == 0xf0 && byte(1) < 0x90) || (lead == 0xf4 && byte(1) >= 0x90)) {
            return 0;
        }
        return 4;
    }
    return 0;
}

} // namespace

std::string validUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        std::size_t n = validSequenceLength(bytes);
        if (n == 0) {
            // One bad byte gives one U+FFFD, and the scan resumes at the next byte. So E0 80 80
            // gives three replacements.
            out += "\xef\xbf\xbd";
            n = 1;
        } else {
            out.append(bytes.substr(0, n));
        }
        bytes.remove_prefix(n);
    }
    return out;
}

std::string_view withoutTrailingNuls(std::string_view bytes) {
    while (!bytes.empty() && bytes.back() == '\0') {
        bytes.remove_suffix(1);
    }
    return bytes;
}

std::pair<std::optional<std::string>, std::optional<std::string>>
splitWmClass(std::string_view bytes) {
    auto part = [](std::string_view text) -> std::optional<std::string> {
        if (text.empty()) {
            return std::nullopt;
        }
        return utf8FromLatin1(text);
    };
    // For "xterm\0XTerm\0", end is 5 and the class is "XTerm". With no NUL at all, the whole value
    // is the instance and the class is missing.
    const auto end = bytes.find('\0');
    if (end == std::string_view::npos) {
        return {part(bytes), std::nullopt};
    }
    // Trailing NULs are trimmed before the class is searched, and the class stops at any NUL still
    // inside. An empty part becomes nullopt.
    std::string_view rest = withoutTrailingNuls(bytes.substr(end + 1));
    const auto classEnd = rest.find('\0');
    return {part(bytes.substr(0, end)), part(rest.substr(0, classEnd))};
}

} // namespace quillet
