/*
 * Checks how a PinIdentityRule built from a saved window scores another window through
 * matchPinIdentity. The result is either no match or a PinIdentityMatch of title strength
 * (anyTitle, stem or exact) plus whether role and class agree. Application identity comes from the
 * desktop-file id when the candidate has one, otherwise from both WM_CLASS parts, and a role the
 * rule names must be present and equal. pinTitleStem supplies the stem, the rule clips long texts
 * to maxTextBytes, and PinIdentityMatch values sort strongest first.
 */
#include "core/pinmemory/PinIdentityRule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace quillet {
namespace {

// No desktop-file id, so these windows are told apart by WM_CLASS, role and title only.
WindowIdentity xtermIdentity(std::string title, std::string role = {}) {
    return {.instanceName = "xterm",
            .className = "XTerm",
            .role = std::move(role),
            .title = std::move(title)};
}

WindowIdentity editorIdentity(std::string title) {
    return {.desktopFileId = "org.example.Editor",
            .instanceName = "editor",
            .className = "Editor",
            .title = std::move(title)};
}

// A window naming no application at all; the rows show such windows match only on an exact,
// non-empty title.
WindowIdentity unnamedIdentity(std::string title) {
    return {.title = std::move(title)};
}

// Turns a result into words so a failing EXPECT_EQ prints something readable; titles is indexed by
// the enum's value, which relies on anyTitle, stem and exact being 0, 1 and 2.
std::string describeMatch(const std::optional<PinIdentityMatch>& match) {
    if (!match)
        return "no match";
    const char* titles[] = {"anyTitle", "stem", "exact"};
    return std::string(titles[static_cast<int>(match->title)]) +
           (match->sameRole ? " sameRole" : "") + (match->sameClass ? " sameClass" : "");
}

// Both presets have role and class agreeing, the usual result for the same application.
constexpr PinIdentityMatch exactAll{PinTitleMatch::exact, true, true};
constexpr PinIdentityMatch stemAll{PinTitleMatch::stem, true, true};

TEST(PinIdentityRuleTest, MatchingOrder) {
    // Variants of the editor window, each changing one part of its identity.
    WindowIdentity editorOtherClass = editorIdentity("notes.txt — Editor");
    editorOtherClass.instanceName = "editor-beta";
    WindowIdentity editorNoId = editorIdentity("notes.txt — Editor");
    editorNoId.desktopFileId.clear();
    WindowIdentity editorOtherId = editorIdentity("notes.txt — Editor");
    editorOtherId.desktopFileId = "org.example.Viewer";
    const WindowIdentity idOnly = {.desktopFileId = "org.example.Editor", .title = "a — Editor"};
    WindowIdentity renamedInstance = xtermIdentity("top");
    renamedInstance.instanceName = "logs";

    // With the same desktop-file id a different instance name still matches and only sameClass
    // turns false; with a different id it fails even though WM_CLASS agrees.
    const struct {
        const char* name;
        WindowIdentity saved;
        WindowIdentity candidate;
        std::optional<PinIdentityMatch> expected;
    } cases[] = {
        {"the same window", xtermIdentity("top"), xtermIdentity("top"), exactAll},
        {"same application, other document", editorIdentity("notes.txt — Editor"),
         editorIdentity("todo.txt — Editor"), stemAll},
        {"same application, unrelated title", xtermIdentity("top"), xtermIdentity("htop"),
         std::nullopt},
        {"other application, same title",
         xtermIdentity("top"),
         {.instanceName = "uxterm", .className = "UXTerm", .title = "top"},
         std::nullopt},
        {"same class, other instance (-name)", xtermIdentity("top"), renamedInstance, std::nullopt},
        {"the desktop-file id decides over WM_CLASS", editorIdentity("notes.txt — Editor"),
         editorOtherClass, PinIdentityMatch{PinTitleMatch::exact, true, false}},
        {"another desktop-file id, same WM_CLASS", editorIdentity("notes.txt — Editor"),
         editorOtherId, std::nullopt},
        {"the candidate names no desktop-file id: WM_CLASS decides",
         editorIdentity("notes.txt — Editor"), editorNoId, exactAll},
        {"a desktop-file id only, against a window naming nothing", idOnly,
         unnamedIdentity("a — Editor"), std::nullopt},
        {"role mismatch", xtermIdentity("top", "browser"), xtermIdentity("top", "pop-up"),
         std::nullopt},
        {"the rule's role missing from the candidate", xtermIdentity("top", "browser"),
         xtermIdentity("top"), std::nullopt},
        {"a candidate role the rule does not ask for", xtermIdentity("top"),
         xtermIdentity("top", "browser"), PinIdentityMatch{PinTitleMatch::exact, false, true}},
        {"no WM_CLASS on either side, same title", unnamedIdentity("Clock"),
         unnamedIdentity("Clock"), exactAll},
        {"no WM_CLASS on either side, same stem only", unnamedIdentity("a — Clock"),
         unnamedIdentity("b — Clock"), std::nullopt},
        {"no WM_CLASS saved, the candidate has one", unnamedIdentity("top"), xtermIdentity("top"),
         std::nullopt},
        {"no WM_CLASS and no title leaves nothing to match", unnamedIdentity(""),
         unnamedIdentity(""), std::nullopt},
        {"a saved window without a title takes any", xtermIdentity(""), xtermIdentity("anything"),
         PinIdentityMatch{PinTitleMatch::anyTitle, true, true}},
        {"a title that is only the suffix, as the rule", editorIdentity(" — Editor"),
         editorIdentity("notes.txt — Editor"), stemAll},
        {"a title that is only the application's name, as the candidate",
         editorIdentity("notes.txt — Editor"), editorIdentity("Editor"), std::nullopt},
        {"an empty document name in the candidate", editorIdentity("notes.txt — Editor"),
         editorIdentity(" — Editor"), stemAll},
        {"another separator is another stem", editorIdentity("notes.txt — Editor"),
         editorIdentity("notes.txt - Editor"), std::nullopt},
        {"en dash stem", editorIdentity("notes.txt – Editor"), editorIdentity("todo.txt – Editor"),
         stemAll},
        {"the last separator holds the stem", editorIdentity("a - b — Editor"),
         editorIdentity("c — Editor"), stemAll},
        {"a separator with nothing after it is no stem", editorIdentity("notes — "),
         editorIdentity("todo — "), std::nullopt},
        {"unicode document names", editorIdentity("报告.docx — 文字处理"),
         editorIdentity("笔记.docx — 文字处理"), stemAll},
        {"unicode title, exact", xtermIdentity("🎵 Müzik — Ça"), xtermIdentity("🎵 Müzik — Ça"),
         exactAll},
        {"unicode title, other application name", editorIdentity("报告 — 文字处理"),
         editorIdentity("报告 — 文字"), std::nullopt},
        {"control characters compare as spaces", xtermIdentity("tail\t-f\nlog"),
         xtermIdentity("tail -f log"), exactAll},
    };
    // Each rule is built from the saved identity, so any clipping or stem extraction in from
    // applies before matching.
    for (const auto& c : cases) {
        const auto match = matchPinIdentity(PinIdentityRule::from(c.saved), c.candidate);
        EXPECT_EQ(describeMatch(match), describeMatch(c.expected)) << c.name;
    }
}

// The stem is the last ' — ', ' – ' or ' - ' separator together with what follows it; a hyphen
// without spaces, a title without a separator, or a separator followed only by spaces gives an
// empty stem.
TEST(PinIdentityRuleTest, TitleStems) {
    const struct {
        const char* title;
        const char* stem;
    } cases[] = {
        {"notes.txt — Editor", " — Editor"},
        {"notes.txt – Editor", " – Editor"},
        {"notes.txt - Editor", " - Editor"},
        {"a — b - c", " - c"},
        {"a - b — c", " — c"},
        {"Editor", ""},
        {"well-known", ""},
        {"notes —  ", ""},
        {" - x", " - x"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pinTitleStem(c.title), c.stem) << c.title;
}

TEST(PinIdentityRuleTest, LongTitlesAreCutAtACharacterAndStillMatchThemselves) {
    std::string document;
    // Filling to twice the limit makes sure the title is clipped whatever maxTextBytes is.
    while (document.size() < 2 * PinIdentityRule::maxTextBytes)
        document += "é";
    // One byte more shifts the cut into the middle of a two-byte character.
    const std::string title = "x" + document + " — Editor";
    const PinIdentityRule rule = PinIdentityRule::from(editorIdentity(title));

    EXPECT_LE(rule.window.title.size(), PinIdentityRule::maxTextBytes);
    // With the one-byte 'x' first, every character boundary in the clipped title falls at an odd
    // byte count, so an even size would mean a split 'é'.
    EXPECT_EQ(rule.window.title.size() % 2, 1u) << "an 'é' was split";
    // The stem is taken before clipping, since the clipped title no longer ends in ' — Editor'.
    EXPECT_EQ(rule.titleStem, " — Editor") << "the stem comes from the whole title";
    // The full-length window still scores exact against its own clipped rule, and a short title
    // with the same stem scores stem.
    EXPECT_EQ(describeMatch(matchPinIdentity(rule, editorIdentity(title))),
              describeMatch(exactAll));
    EXPECT_EQ(describeMatch(matchPinIdentity(rule, editorIdentity("short — Editor"))),
              describeMatch(stemAll));

    // WM_CLASS parts are clipped the same way, and a long class still matches itself.
    const std::string longClass(3 * PinIdentityRule::maxTextBytes, 'c');
    const WindowIdentity longWindow = {.instanceName = longClass, .className = longClass};
    EXPECT_LE(PinIdentityRule::from(longWindow).window.className.size(),
              PinIdentityRule::maxTextBytes);
    EXPECT_TRUE(matchPinIdentity(PinIdentityRule::from(longWindow), longWindow));
}

// The rule names no role, so the candidates with the dialog role get sameRole false; sorting with
// std::greater shows that title strength ranks above sameRole.
TEST(PinIdentityRuleTest, TheStrongestCandidateWins) {
    const PinIdentityRule rule = PinIdentityRule::from(xtermIdentity("vim — notes"));
    const struct {
        const char* name;
        WindowIdentity window;
    } candidates[] = {
        {"stem, no role", xtermIdentity("less — notes")},
        {"exact, with a role", xtermIdentity("vim — notes", "dialog")},
        {"exact, no role", xtermIdentity("vim — notes")},
        {"stem, with a role", xtermIdentity("less — notes", "dialog")},
    };
    std::vector<std::pair<PinIdentityMatch, std::string>> ranked;
    for (const auto& candidate : candidates) {
        const auto match = matchPinIdentity(rule, candidate.window);
        ASSERT_TRUE(match) << candidate.name;
        ranked.emplace_back(*match, candidate.name);
    }
    std::ranges::sort(ranked, std::greater<>(), &std::pair<PinIdentityMatch, std::string>::first);
    std::vector<std::string> order;
    for (const auto& entry : ranked)
        order.push_back(entry.second);
    EXPECT_EQ(order, (std::vector<std::string>{"exact, no role", "exact, with a role",
                                               "stem, no role", "stem, with a role"}));
}

} // namespace
} // namespace quillet
