/*
 * Checks PinnableWindowPolicy::allows against one ordinary window, changed in one way for each
 * case. A window is refused when either side of its frame is below 120 by 80 or a frame value is
 * not finite. It is also refused when it belongs to this application by process id or exact bundle
 * identifier, or when it is a listed system window by identifier or exact application name.
 * Finally, it is refused when its title is absent or empty, or contains a set phrase matched
 * without regard to case, with Unicode case folding.
 */
#include "core/catalog/PinnableWindowPolicy.h"
#include "tests/support/NonFinite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillet {
namespace {

using test::inf;
using test::nan;

// This application as process 4242 with its identifier; cases that test an unknown side pass their
// own identity instead.
const OwnApplicationIdentity ours{4242, std::string("quillet")};

// A baseline the policy allows, so any refusal in a case comes from the one change made to it.
PinnableWindowFacts window() {
    return {{100, 100, 800, 600}, "Report.txt", "org.example.Editor", "Editor", 1000};
}

struct Case {
    const char* name;
    PinnableWindowFacts facts;
    OwnApplicationIdentity own;
    bool allowed;
};

// Copies the baseline and applies one change, so each case differs from it in a single field.
template <class F> PinnableWindowFacts with(F change) {
    PinnableWindowFacts facts = window();
    change(facts);
    return facts;
}

// The cases fall into four groups: frame size and finiteness, this application's own windows,
// system windows, and titles.
const Case cases[] = {
    {"an ordinary window", window(), ours, true},
    {"exactly 120 x 80", with([](auto& f) {
         // The limits are inclusive, and each side is checked alone: 119.99 wide is refused even
         // at 5000 tall, so a large area does not make up for it.
         f.frame = {0, 0, 120, 80};
     }),
     ours, true},
    {"slightly narrow, very tall", with([](auto& f) {
         f.frame = {0, 0, 119.99, 5000};
     }),
     ours, false},
    {"slightly low, very wide", with([](auto& f) {
         f.frame = {0, 0, 5000, 79.99};
     }),
     ours, false},
    {"NaN x", with([](auto& f) { f.frame.x = nan; }), ours, false},
    {"NaN width", with([](auto& f) { f.frame.width = nan; }), ours, false},
    {"infinite y", with([](auto& f) { f.frame.y = -inf; }), ours, false},
    {"infinite height", with([](auto& f) { f.frame.height = inf; }), ours, false},
    {"negative origin is fine", with([](auto& f) {
         // Only non-finite values are refused; a negative origin is a valid place.
         f.frame = {-1920, -50, 640, 480};
     }),
     ours, true},

    {"our own process", with([](auto& f) { f.ownerProcessId = 4242; }), ours, false},
    {"our own process, another identifier", with([](auto& f) {
         // The process id alone marks the window as ours, with no identifier needed.
         f.ownerProcessId = 4242;
         f.bundleIdentifier = std::nullopt;
     }),
     ours, false},
    {"our bundle identifier, another process",
     with([](auto& f) { f.bundleIdentifier = "quillet"; }), ours, false},
    // An absent identifier is never taken for ours: both absent is not a match.
    {"no identifier on either side", with([](auto& f) { f.bundleIdentifier = std::nullopt; }),
     OwnApplicationIdentity{4242, std::nullopt}, true},
    {"no identifier on the window", with([](auto& f) { f.bundleIdentifier = std::nullopt; }), ours,
     true},
    {"unknown process is not ours", with([](auto& f) { f.ownerProcessId = 0; }),
     OwnApplicationIdentity{0, std::nullopt}, true},
    {"identifier compared exactly", with([](auto& f) { f.bundleIdentifier = "Quillet"; }), ours,
     true},

    {"com.apple.dock", with([](auto& f) { f.bundleIdentifier = "com.apple.dock"; }), ours, false},
    {"Dock", with([](auto& f) { f.applicationName = "Dock"; }), ours, false},
    {"程序坞", with([](auto& f) { f.applicationName = "程序坞"; }), ours, false},
    {"Window Server", with([](auto& f) { f.applicationName = "Window Server"; }), ours, false},
    {"application names compared exactly", with([](auto& f) { f.applicationName = "dock"; }), ours,
     true},
    {"no application name", with([](auto& f) { f.applicationName = std::nullopt; }), ours, true},

    {"no title", with([](auto& f) { f.title = std::nullopt; }), ours, false},
    {"empty title", with([](auto& f) { f.title = ""; }), ours, false},
    {"a blank title is a title", with([](auto& f) { f.title = " "; }), ours, true},
    {"ChatGPT alone", with([](auto& f) { f.title = "ChatGPT"; }), ours, true},
    {"ChatGPT Computer Use", with([](auto& f) { f.title = "ChatGPT Computer Use"; }), ours, false},
    {"lower case, inside a longer title",
     with([](auto& f) { f.title = "Session — chatgpt computer use (2)"; }), ours, false},
    {"upper case", with([](auto& f) { f.title = "CHATGPT COMPUTER USE"; }), ours, false},
    {"mixed case", with([](auto& f) { f.title = "cHaTgPt CoMpUtEr uSe"; }), ours, false},
    // U+017F LATIN SMALL LETTER LONG S folds to "s".
    {"long s", with([](auto& f) { f.title = "ChatGPT Computer U\u017Fe"; }), ours, false},
    {"words apart", with([](auto& f) { f.title = "ChatGPT  Computer Use"; }), ours, true},
    {"cut short", with([](auto& f) { f.title = "ChatGPT Computer Us"; }), ours, true},
    {"after broken UTF-8",
     with([](auto& f) { f.title = std::string("\xe2\x82 ChatGPT Computer Use"); }), ours, false},
    {"non-ASCII around it", with([](auto& f) { f.title = "窗口·ChatGPT Computer Use·二"; }), ours,
     false},
};

TEST(PinnableWindowPolicy, Cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PinnableWindowPolicy::allows(c.facts, c.own), c.allowed);
    }
}

} // namespace
} // namespace quillet
