#include "core/pinmemory/PinAssignment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

WindowIdentity xterm(std::string title) {
    return {.desktopFileId = "",
            .instanceName = "xterm",
            .className = "XTerm",
            .role = "",
            .title = std::move(title)};
}

WindowIdentity editor(std::string title) {
    return {.desktopFileId = "org.example.Editor",
            .instanceName = "editor",
            .className = "Editor",
            .role = "",
            .title = std::move(title)};
}

PinRequest whole(const WindowIdentity& identity) {
    return {.rule = PinIdentityRule::from(identity), .crop = std::nullopt};
}

PinRequest region(const WindowIdentity& identity, Rect crop) {
    return {.rule = PinIdentityRule::from(identity), .crop = crop};
}

PinCandidate window(WindowIdentity identity, bool pinnedWhole = false,
                    std::vector<Rect> pinnedCrops = {}) {
    return {.identity = std::move(identity),
            .pinnedWhole = pinnedWhole,
            .pinnedCrops = std::move(pinnedCrops)};
}

constexpr Rect top{0, 0, 1, 0.5};
constexpr Rect bottom{0, 0.5, 1, 0.5};

using Assigned = std::vector<std::optional<std::size_t>>;

struct AssignmentCase {
    const char* name;
    std::vector<PinRequest> requests;
    // Front to back: index 0 is the most recently active window.
    std::vector<PinCandidate> candidates;
    Assigned expected;
};

TEST(PinAssignmentTest, EachPinFindsItsWindowAndNoWindowIsPinnedTwice) {
    const std::vector<AssignmentCase> cases = {
        {"no windows: the pin waits", {whole(xterm("build"))}, {}, {std::nullopt}},
        {"another application only",
         {whole(xterm("build"))},
         {window(editor("build"))},
         {std::nullopt}},
        {"two matches: the most recently active wins",
         {whole(editor("a.txt — Editor"))},
         {window(editor("b.txt — Editor")), window(editor("c.txt — Editor"))},
         {0}},
        {"an exact title beats a more recent stem match",
         {whole(editor("a.txt — Editor"))},
         {window(editor("b.txt — Editor")), window(editor("a.txt — Editor"))},
         {1}},
        {"two pins of one application spread over two windows",
         {whole(xterm("")), whole(xterm(""))},
         {window(xterm("one")), window(xterm("two"))},
         {0, 1}},
        {"the second whole pin of a single window waits",
         {whole(xterm("")), whole(xterm(""))},
         {window(xterm("one"))},
         {0, std::nullopt}},
        {"a window pinned already is not pinned whole again",
         {whole(xterm(""))},
         {window(xterm("one"), true)},
         {std::nullopt}},
        {"two regions of one window both come back",
         {region(xterm("log"), top), region(xterm("log"), bottom)},
         {window(xterm("log"))},
         {0, 0}},
        {"a region already shown is not shown twice",
         {region(xterm("log"), top)},
         {window(xterm("log"), false, {top})},
         {std::nullopt}},
        {"a region shares a window with its whole pin",
         {region(xterm("log"), top), whole(xterm("log"))},
         {window(xterm("log"))},
         {0, 0}},
        {"a whole pin keeps its exact window when a region took it first",
         {region(editor("a.txt — Editor"), top), whole(editor("a.txt — Editor"))},
         {window(editor("b.txt — Editor")), window(editor("a.txt — Editor"))},
         {1, 1}},
    };
    for (const AssignmentCase& c : cases) {
        EXPECT_EQ(assignPins(c.requests, c.candidates), c.expected) << c.name;
    }
}

} // namespace
} // namespace quillet
