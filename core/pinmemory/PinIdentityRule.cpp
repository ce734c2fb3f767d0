#include "core/pinmemory/PinIdentityRule.h"

#include <array>

namespace quillet {

namespace {

// Control characters become spaces: they mean nothing in a title, and in the state file
// each would be written as a six-byte escape.
std::string withoutControls(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f')
            c = ' ';
    return result;
}

std::string clipped(std::string text) {
    if (text.size() <= PinIdentityRule::maxTextBytes)
        return text;
    std::size_t cut = PinIdentityRule::maxTextBytes;
    // Back off to the first byte of the character the cut would split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
    return text;
}

bool hasClass(const WindowIdentity& identity) {
    return !identity.instanceName.empty() || !identity.className.empty();
}

enum class ApplicationMatch { none, named, unnamed };

ApplicationMatch applicationMatch(const WindowIdentity& rule, const WindowIdentity& candidate) {
    if (!rule.desktopFileId.empty() && !candidate.desktopFileId.empty())
        return rule.desktopFileId == candidate.desktopFileId ? ApplicationMatch::named
                                                             : ApplicationMatch::none;
    if (hasClass(rule) || hasClass(candidate))
        return rule.instanceName == candidate.instanceName && rule.className == candidate.className
                   ? ApplicationMatch::named
                   : ApplicationMatch::none;
    // Neither has a WM_CLASS; a desktop-file id on one side only is another application.
    if (!rule.desktopFileId.empty() || !candidate.desktopFileId.empty())
        return ApplicationMatch::none;
    return ApplicationMatch::unnamed;
}

} // namespace

std::string pinIdentityText(std::string_view text) {
    return clipped(withoutControls(text));
}

std::string pinTitleStem(std::string_view title) {
    static constexpr std::array<std::string_view, 3> separators = {" \u2014 ", " \u2013 ", " - "};
    std::size_t best = std::string_view::npos;
    for (std::string_view separator : separators) {
        const std::size_t at = title.rfind(separator);
        if (at == std::string_view::npos)
            continue;
        // Nothing but blanks after the separator names no application.
        if (title.find_first_not_of(' ', at + separator.size()) == std::string_view::npos)
            continue;
        if (best == std::string_view::npos || at > best)
            best = at;
    }
    return best == std::string_view::npos ? std::string() : std::string(title.substr(best));
}

PinIdentityRule PinIdentityRule::from(const WindowIdentity& identity) {
    PinIdentityRule rule;
    rule.window = {.desktopFileId = pinIdentityText(identity.desktopFileId),
                   .instanceName = pinIdentityText(identity.instanceName),
                   .className = pinIdentityText(identity.className),
                   .role = pinIdentityText(identity.role),
                   .title = pinIdentityText(identity.title)};
    // From the whole title: the stem is at its end, which the cut may have taken off.
    std::string stem = pinTitleStem(withoutControls(identity.title));
    if (stem.size() <= maxTextBytes)
        rule.titleStem = std::move(stem);
    return rule;
}

std::optional<PinIdentityMatch> matchPinIdentity(const PinIdentityRule& rule,
                                                 const WindowIdentity& candidate) {
    const WindowIdentity& saved = rule.window;
    const WindowIdentity other = {.desktopFileId = pinIdentityText(candidate.desktopFileId),
                                  .instanceName = pinIdentityText(candidate.instanceName),
                                  .className = pinIdentityText(candidate.className),
                                  .role = pinIdentityText(candidate.role),
                                  .title = pinIdentityText(candidate.title)};

    const ApplicationMatch application = applicationMatch(saved, other);
    if (application == ApplicationMatch::none)
        return std::nullopt;
    if (!saved.role.empty() && saved.role != other.role)
        return std::nullopt;

    PinIdentityMatch match;
    match.sameRole = saved.role == other.role;
    match.sameClass =
        saved.instanceName == other.instanceName && saved.className == other.className;
    if (saved.title.empty()) {
        // An unnamed application with no title leaves nothing to tell its windows apart.
        if (application == ApplicationMatch::unnamed)
            return std::nullopt;
        match.title = PinTitleMatch::anyTitle;
    } else if (saved.title == other.title) {
        match.title = PinTitleMatch::exact;
    } else if (application == ApplicationMatch::named && !rule.titleStem.empty() &&
               withoutControls(candidate.title).ends_with(rule.titleStem)) {
        match.title = PinTitleMatch::stem;
    } else {
        return std::nullopt;
    }
    return match;
}

} // namespace quillet
