#include "core/pinmemory/PinIdentityRule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace quillet {
namespace {

WindowIdentity xterm(std::string title, std::string role = {}) {
    return {.instanceName = "xterm",
            .className = "XTerm",
            .role = std::move(role),
            .title = std::move(title)};
}

WindowIdentity editor(std::string title) {
    return {.desktopFileId = "org.example.Editor",
            .instanceName = "editor",
            .className = "Editor",
            .title = std::move(title)};
}

WindowIdentity unnamed(std::string title) {
    return {.title = std::move(title)};
}

std::string describe(const std::optional<PinIdentityMatch>& match) {
    if (!match)
        return "no match";
    const char* titles[] = {"anyTitle", "stem", "exact"};
    return std::string(titles[static_cast<int>(match->title)]) +
           (match->sameRole ? " sameRole" : "") + (match->sameClass ? " sameClass" : "");
}

constexpr PinIdentityMatch exactAll{PinTitleMatch::exact, true, true};
constexpr PinIdentityMatch stemAll{PinTitleMatch::stem, true, true};

TEST(PinIdentityRuleTest, MatchingOrder) {
    WindowIdentity editorOtherClass = editor("notes.txt — Editor");
    editorOtherClass.instanceName = "editor-beta";
    WindowIdentity editorNoId = editor("notes.txt — Editor");
    editorNoId.desktopFileId.clear();
    WindowIdentity editorOtherId = editor("notes.txt — Editor");
    editorOtherId.desktopFileId = "org.example.Viewer";
    const WindowIdentity idOnly = {.desktopFileId = "org.example.Editor", .title = "a — Editor"};
    WindowIdentity renamedInstance = xterm("top");
    renamedInstance.instanceName = "logs";

    const struct {
        const char* name;
        WindowIdentity saved;
        WindowIdentity candidate;
        std::optional<PinIdentityMatch> expected;
    } cases[] = {
        {"the same window", xterm("top"), xterm("top"), exactAll},
        {"same application, other document", editor("notes.txt — Editor"),
         editor("todo.txt — Editor"), stemAll},
        {"same application, unrelated title", xterm("top"), xterm("htop"), std::nullopt},
        {"other application, same title",
         xterm("top"),
         {.instanceName = "uxterm", .className = "UXTerm", .title = "top"},
         std::nullopt},
        {"same class, other instance (-name)", xterm("top"), renamedInstance, std::nullopt},
        {"the desktop-file id decides over WM_CLASS", editor("notes.txt — Editor"),
         editorOtherClass, PinIdentityMatch{PinTitleMatch::exact, true, false}},
        {"another desktop-file id, same WM_CLASS", editor("notes.txt — Editor"), editorOtherId,
         std::nullopt},
        {"the candidate names no desktop-file id: WM_CLASS decides", editor("notes.txt — Editor"),
         editorNoId, exactAll},
        {"a desktop-file id only, against a window naming nothing", idOnly, unnamed("a — Editor"),
         std::nullopt},
        {"role mismatch", xterm("top", "browser"), xterm("top", "pop-up"), std::nullopt},
        {"the rule's role missing from the candidate", xterm("top", "browser"), xterm("top"),
         std::nullopt},
        {"a candidate role the rule does not ask for", xterm("top"), xterm("top", "browser"),
         PinIdentityMatch{PinTitleMatch::exact, false, true}},
        {"no WM_CLASS on either side, same title", unnamed("Clock"), unnamed("Clock"), exactAll},
        {"no WM_CLASS on either side, same stem only", unnamed("a — Clock"), unnamed("b — Clock"),
         std::nullopt},
        {"no WM_CLASS saved, the candidate has one", unnamed("top"), xterm("top"), std::nullopt},
        {"no WM_CLASS and no title leaves nothing to match", unnamed(""), unnamed(""),
         std::nullopt},
        {"a saved window without a title takes any", xterm(""), xterm("anything"),
         PinIdentityMatch{PinTitleMatch::anyTitle, true, true}},
        {"a title that is only the suffix, as the rule", editor(" — Editor"),
         editor("notes.txt — Editor"), stemAll},
        {"a title that is only the application's name, as the candidate",
         editor("notes.txt — Editor"), editor("Editor"), std::nullopt},
        {"an empty document name in the candidate", editor("notes.txt — Editor"),
         editor(" — Editor"), stemAll},
        {"another separator is another stem", editor("notes.txt — Editor"),
         editor("notes.txt - Editor"), std::nullopt},
        {"en dash stem", editor("notes.txt – Editor"), editor("todo.txt – Editor"), stemAll},
        {"the last separator holds the stem", editor("a - b — Editor"), editor("c — Editor"),
         stemAll},
        {"a separator with nothing after it is no stem", editor("notes — "), editor("todo — "),
         std::nullopt},
        {"unicode document names", editor("报告.docx — 文字处理"), editor("笔记.docx — 文字处理"),
         stemAll},
        {"unicode title, exact", xterm("🎵 Müzik — Ça"), xterm("🎵 Müzik — Ça"), exactAll},
        {"unicode title, other application name", editor("报告 — 文字处理"), editor("报告 — 文字"),
         std::nullopt},
        {"control characters compare as spaces", xterm("tail\t-f\nlog"), xterm("tail -f log"),
         exactAll},
    };
    for (const auto& c : cases) {
        const auto match = matchPinIdentity(PinIdentityRule::from(c.saved), c.candidate);
        EXPECT_EQ(describe(match), describe(c.expected)) << c.name;
    }
}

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
    while (document.size() < 2 * PinIdentityRule::maxTextBytes)
        document += "é";
    // One byte more shifts the cut into the middle of a two-byte character.
    const std::string title = "x" + document + " — Editor";
    const PinIdentityRule rule = PinIdentityRule::from(editor(title));

    EXPECT_LE(rule.window.title.size(), PinIdentityRule::maxTextBytes);
    EXPECT_EQ(rule.window.title.size() % 2, 1u) << "an 'é' was split";
    EXPECT_EQ(rule.titleStem, " — Editor") << "the stem comes from the whole title";
    EXPECT_EQ(describe(matchPinIdentity(rule, editor(title))), describe(exactAll));
    EXPECT_EQ(describe(matchPinIdentity(rule, editor("short — Editor"))), describe(stemAll));

    const std::string longClass(3 * PinIdentityRule::maxTextBytes, 'c');
    const WindowIdentity longWindow = {.instanceName = longClass, .className = longClass};
    EXPECT_LE(PinIdentityRule::from(longWindow).window.className.size(),
              PinIdentityRule::maxTextBytes);
    EXPECT_TRUE(matchPinIdentity(PinIdentityRule::from(longWindow), longWindow));
}

TEST(PinIdentityRuleTest, TheStrongestCandidateWins) {
    const PinIdentityRule rule = PinIdentityRule::from(xterm("vim — notes"));
    const struct {
        const char* name;
        WindowIdentity window;
    } candidates[] = {
        {"stem, no role", xterm("less — notes")},
        {"exact, with a role", xterm("vim — notes", "dialog")},
        {"exact, no role", xterm("vim — notes")},
        {"stem, with a role", xterm("less — notes", "dialog")},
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
