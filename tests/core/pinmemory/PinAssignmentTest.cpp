/*
 * Checks assignPins, which takes the saved pin requests and the open windows ordered front to back
 * and returns, for each request, the index of the window it should show or nothing. The cases show
 * that a stronger identity match beats recency and that recency breaks ties. Each window takes at
 * most one whole pin and shows each crop at most once, while a region and a whole pin may share a
 * window.
 */
#include "core/pinmemory/PinAssignment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

// Identity with an empty desktop-file id and role, differing from assignedEditor in every WM_CLASS
// field.
WindowIdentity assignedXterm(std::string title) {
    return {.desktopFileId = "",
            .instanceName = "xterm",
            .className = "XTerm",
            .role = "",
            .title = std::move(title)};
}

WindowIdentity assignedEditor(std::string title) {
    return {.desktopFileId = "org.example.Editor",
            .instanceName = "editor",
            .className = "Editor",
            .role = "",
            .title = std::move(title)};
}

// A request for the whole window; regionPinOf instead carries a crop.
PinRequest wholePinOf(const WindowIdentity& identity) {
    return {.rule = PinIdentityRule::from(identity), .crop = std::nullopt};
}

PinRequest regionPinOf(const WindowIdentity& identity, Rect crop) {
    return {.rule = PinIdentityRule::from(identity), .crop = crop};
}

// pinnedWhole and pinnedCrops describe what already shows this window, which assignPins must not
// duplicate.
PinCandidate candidateWindow(WindowIdentity identity, bool pinnedWhole = false,
                             std::vector<Rect> pinnedCrops = {}) {
    return {.identity = std::move(identity),
            .pinnedWhole = pinnedWhole,
            .pinnedCrops = std::move(pinnedCrops)};
}

// Crops given as fractions of the window: x, y, width, height.
constexpr Rect topHalf{0, 0, 1, 0.5};
constexpr Rect bottomHalf{0, 0.5, 1, 0.5};

using AssignedWindows = std::vector<std::optional<std::size_t>>;

// expected holds one entry per request, in request order.
struct PinAssignmentCase {
    const char* name;
    std::vector<PinRequest> requests;
    // Front to back: index 0 is the most recently active window.
    std::vector<PinCandidate> candidates;
    AssignedWindows expected;
};

// In the exact-title case the window at index 1 wins although index 0 is more recent, because its
// title matches exactly and index 0 matches only by stem; in the last case the region takes that
// exact window and the whole pin still gets it too.
TEST(PinAssignmentTest, EachPinFindsItsWindowAndNoWindowIsPinnedTwice) {
    const std::vector<PinAssignmentCase> cases = {
        {"no windows: the pin waits", {wholePinOf(assignedXterm("build"))}, {}, {std::nullopt}},
        {"another application only",
         {wholePinOf(assignedXterm("build"))},
         {candidateWindow(assignedEditor("build"))},
         {std::nullopt}},
        {"two matches: the most recently active wins",
         {wholePinOf(assignedEditor("a.txt — Editor"))},
         {candidateWindow(assignedEditor("b.txt — Editor")),
          candidateWindow(assignedEditor("c.txt — Editor"))},
         {0}},
        {"an exact title beats a more recent stem match",
         {wholePinOf(assignedEditor("a.txt — Editor"))},
         {candidateWindow(assignedEditor("b.txt — Editor")),
          candidateWindow(assignedEditor("a.txt — Editor"))},
         {1}},
        {"two pins of one application spread over two windows",
         {wholePinOf(assignedXterm("")), wholePinOf(assignedXterm(""))},
         {candidateWindow(assignedXterm("one")), candidateWindow(assignedXterm("two"))},
         {0, 1}},
        {"the second whole pin of a single window waits",
         {wholePinOf(assignedXterm("")), wholePinOf(assignedXterm(""))},
         {candidateWindow(assignedXterm("one"))},
         {0, std::nullopt}},
        {"a window pinned already is not pinned whole again",
         {wholePinOf(assignedXterm(""))},
         {candidateWindow(assignedXterm("one"), true)},
         {std::nullopt}},
        {"two regions of one window both come back",
         {regionPinOf(assignedXterm("log"), topHalf),
          regionPinOf(assignedXterm("log"), bottomHalf)},
         {candidateWindow(assignedXterm("log"))},
         {0, 0}},
        {"a region already shown is not shown twice",
         {regionPinOf(assignedXterm("log"), topHalf)},
         {candidateWindow(assignedXterm("log"), false, {topHalf})},
         {std::nullopt}},
        {"a region shares a window with its whole pin",
         {regionPinOf(assignedXterm("log"), topHalf), wholePinOf(assignedXterm("log"))},
         {candidateWindow(assignedXterm("log"))},
         {0, 0}},
        {"a whole pin keeps its exact window when a region took it first",
         {regionPinOf(assignedEditor("a.txt — Editor"), topHalf),
          wholePinOf(assignedEditor("a.txt — Editor"))},
         {candidateWindow(assignedEditor("b.txt — Editor")),
          candidateWindow(assignedEditor("a.txt — Editor"))},
         {1, 1}},
    };
    // The case name is printed on failure to show which row broke.
    for (const PinAssignmentCase& c : cases) {
        EXPECT_EQ(assignPins(c.requests, c.candidates), c.expected) << c.name;
    }
}

} // namespace
} // namespace quillet
