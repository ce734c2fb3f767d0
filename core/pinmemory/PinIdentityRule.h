// How a remembered pin finds "the same window" in a new session, where window and process ids
// are new: a rule made from the window's identity when the pin was saved, and the test of a
// candidate window against it. The steps are taken in this order; a candidate that fails one
// does not match.
//
// | step           | the rule holds                       | the candidate must have               |
// |----------------|--------------------------------------|---------------------------------------|
// | 1. application | a desktop-file id, and the candidate | the same desktop-file id              |
// |                | names one too                        |                                       |
// |                | a WM_CLASS, or the candidate has one | the same WM_CLASS instance and class  |
// |                | (one side names no desktop-file id)  |                                       |
// |                | neither (an unnamed application)     | neither, and the exact title (step 3  |
// |                |                                      | by its first column only)             |
// | 2. role        | a role                               | the same role                         |
// |                | no role                              | anything                              |
// | 3. title       | a title                              | the same title ("exact"), or a title  |
// |                |                                      | ending in the rule's stem ("stem")    |
// |                | no title                             | anything                              |
//
// The stem is the title's last " — ", " – " or " - " and what follows it, when something
// does: the part that names the application, with the changing part in front of it (a
// document, a folder, a page) left out. "notes.txt — Editor" has the stem " — Editor" and
// so matches "todo.txt — Editor" and " — Editor", but not "Editor" alone, which may be a start
// screen rather than a document. A title with no separator has no stem, and matches exactly.
//
// How strongly a candidate matches (PinIdentityMatch, compared member by member): the title
// step first (exact > stem > a rule without a title), then whether the roles agree (a rule
// without a role prefers a candidate without one), then whether WM_CLASS agrees where the
// desktop-file id decided. The caller pins the strongest candidate and breaks ties with the
// most recently active window.
//
// Texts are compared byte for byte, as UTF-8, after the same clean-up on both sides: control
// characters become spaces, and a text is cut to maxTextBytes at a character boundary (the
// state file stays small, and a long title still matches itself).
#pragma once

#include "core/pinmemory/WindowIdentity.h"

#include <compare>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

struct PinIdentityRule {
    // Longest text the rule keeps of each member, in bytes.
    static constexpr std::size_t maxTextBytes = 512;

    // The identity's members, cleaned up as above.
    WindowIdentity window = {};
    // The title's stem (" — Editor"), or empty when the title has none or it would be longer
    // than maxTextBytes.
    std::string titleStem = {};

    static PinIdentityRule from(const WindowIdentity& identity);

    friend bool operator==(const PinIdentityRule&, const PinIdentityRule&) = default;
};

enum class PinTitleMatch {
    // The rule has no title, so any title goes.
    anyTitle,
    stem,
    exact,
};

struct PinIdentityMatch {
    PinTitleMatch title = PinTitleMatch::anyTitle;
    // Both name the same role, or neither names one.
    bool sameRole = false;
    // WM_CLASS agrees as well (always so where WM_CLASS decided the application).
    bool sameClass = false;

    friend auto operator<=>(const PinIdentityMatch&, const PinIdentityMatch&) = default;
};

// How strongly `candidate` matches `rule`; nothing when it does not.
std::optional<PinIdentityMatch> matchPinIdentity(const PinIdentityRule& rule,
                                                 const WindowIdentity& candidate);

// The clean-up applied to every text before it is kept or compared.
std::string pinIdentityText(std::string_view text);
// The stem of `title` (see above), or empty.
std::string pinTitleStem(std::string_view title);

} // namespace quillet
