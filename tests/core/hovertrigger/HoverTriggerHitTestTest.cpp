/*
 * Checks HoverTriggerHitTest::candidate. It takes a pointer position, a front-to-back window list,
 * our own process ID, an optional window ID to ignore, whether the expanded corner area applies,
 * and the display rectangles. It returns the window whose corner area holds the pointer. Small
 * builders make windows for a table of cases: corner edges, decorations, stacking, our own
 * windows, transparency, display-covering layers, eligibility and minimum size. Two more tests
 * walk every window type, once as a window in front and once with eligibility unknown.
 */
#include "core/hovertrigger/HoverTriggerHitTest.h"
#include "core/hovertrigger/HoverTriggerLookThrough.h"
#include "tests/support/NonFinite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <vector>

namespace quillet {
namespace {

using Type = HoverTriggerWindowType;

// Windows owned by ownPID count as ours; every other window in the tables uses otherPID.
constexpr std::int64_t ownPID = 4242;
constexpr std::int64_t otherPID = 777;
using test::inf;

const std::vector<Rect> oneDisplay = {{0, 0, 1920, 1080}};

// An undecorated application window at (100, 200), 400 x 300: its corner area spans x 420..500
// and y 200..248 (expanded: x 403..500, y 200..270).
HoverTriggerWindow plain(std::uint32_t id = 1) {
    // Bounds and client bounds are equal, so there is no decoration; the window is fully opaque
    // and known to be eligible.
    return {id, otherPID, {100, 200, 400, 300}, {100, 200, 400, 300}, Type::normal, 1.0, true};
}

// The same client area with a 22-point title bar and 1-point side borders around it.
HoverTriggerWindow decorated(std::uint32_t id = 1) {
    // Outer bounds run x 99..501 and y 178..501, so the frame adds 22 points above the client area
    // and 1 on the left, right and bottom.
    return {id, otherPID, {99, 178, 402, 323}, {100, 200, 400, 300}, Type::normal, 1.0, true};
}

// Bounds double as client bounds and eligibility is left unknown, so whether such a window can
// itself be a candidate depends on its type.
HoverTriggerWindow covering(std::uint32_t id, Type type, Rect bounds, double alpha = 1.0) {
    return {id, otherPID, bounds, bounds, type, alpha, std::nullopt};
}

// Takes the window by value, lets the lambda alter that copy and returns it, so a table entry can
// change one field of a base window.
HoverTriggerWindow with(HoverTriggerWindow w, auto change) {
    change(w);
    return w;
}

// By default a case uses the normal corner area, the single display and no ignored window;
// expected is the ID that should come back, or nothing.
struct HitCase {
    const char* name;
    std::vector<HoverTriggerWindow> windows;
    Point point;
    std::optional<std::uint32_t> expected;
    bool expanded = false;
    std::vector<Rect> displays = oneDisplay;
    std::optional<std::uint32_t> ignoring = std::nullopt;
};

// Just inside the far edges of plain()'s corner area, x 420..500 and y 200..248, whose max edges
// are excluded, as the case at y 248 shows.
const Point corner = {499, 247};

const HitCase hitCases[] = {
    // The corner area's edges.
    {"inside the corner", {plain()}, corner, 1},
    {"the corner's left edge is inside", {plain()}, {420, 200}, 1},
    {"left of the corner", {plain()}, {419, 210}, std::nullopt},
    {"below the corner", {plain()}, {499, 248}, std::nullopt},
    {"expanded reaches further left", {plain()}, {403, 269}, 1, true},
    {"expanded, left of its edge", {plain()}, {402, 210}, std::nullopt, true},
    {"expanded, below its edge", {plain()}, {450, 270}, std::nullopt, true},
    {"the window's body is no corner", {plain()}, {300, 350}, std::nullopt},

    // Decorated windows: the corner starts below the title bar.
    {"client corner of a decorated window", {decorated()}, {499, 201}, 1},
    {"the title bar's buttons do not count", {decorated()}, {495, 190}, std::nullopt},
    {"the title bar just above the client does not count",
     {decorated()},
     {499, 199.5},
     std::nullopt},
    {"the right border beside the corner does not count",
     {decorated()},
     {500.5, 210},
     std::nullopt},
    {"expanded: the title bar still does not count", {decorated()}, {450, 190}, std::nullopt, true},

    // Front to back, first window under the pointer decides, no fallback.
    {"a window elsewhere in front does not matter",
     {covering(2, Type::normal, {900, 100, 300, 300}), plain()},
     corner,
     1},
    {"the body of a window in front blocks the corner behind it",
     {with(plain(2),
           [](auto& w) {
               // This front window spans x 300..700 and y 150..550, and its own corner sits at x
               // 620..700, y 150..198, so the point lands in its body.
               w.bounds = w.clientBounds = {300, 150, 400, 400};
           }),
      plain()},
     corner,
     std::nullopt},
    {"the front window's own corner wins",
     {with(plain(2),
           [](auto& w) {
               // A right edge at 500 and a top at 200 give this front window the same corner area
               // as window 1, so window 2 wins by being in front.
               w.bounds = w.clientBounds = {200, 200, 300, 300};
           }),
      plain()},
     corner,
     2},

    // Our own windows.
    {"a window of ours in front blocks an eligible window",
     {with(plain(2), [](auto& w) { w.ownerPID = ownPID; }), plain()},
     corner,
     std::nullopt},
    {"our window elsewhere does not block",
     {with(covering(2, Type::normal, {900, 100, 300, 300}), [](auto& w) { w.ownerPID = ownPID; }),
      plain()},
     corner,
     1},
    {"the pin button itself is looked through",
     {with(covering(9, Type::popupMenu, {420, 210, 77, 52}), [](auto& w) { w.ownerPID = ownPID; }),
      plain()},
     corner,
     1,
     true,
     oneDisplay,
     9},

    // Transparency.
    {"alpha 0.01 is looked through",
     {covering(2, Type::normal, {0, 0, 800, 800}, 0.01), plain()},
     corner,
     1},
    {"alpha just above 0.01 blocks",
     {covering(2, Type::normal, {0, 0, 800, 800}, 0.0101), plain()},
     corner,
     std::nullopt},
    {"a transparent window of ours is looked through too",
     {with(covering(2, Type::normal, {0, 0, 800, 800}, 0), [](auto& w) { w.ownerPID = ownPID; }),
      plain()},
     corner,
     1},

    // Covering a display.
    {"a notification layer off by a point on every edge is looked through",
     {covering(2, Type::notification, {-1, 1, 1922, 1078}), plain()},
     corner,
     1},
    {"a notification layer off by more than a point blocks",
     {covering(2, Type::notification, {0, 0, 1920, 1078.5}), plain()},
     corner,
     std::nullopt},
    {"a notification layer covering the second display is looked through",
     {covering(2, Type::notification, {1920, 0, 1280, 1024}),
      with(plain(),
           [](auto& w) {
               // Moved onto the second display, the window's corner spans x 2320..2400, y
               // 100..148, which holds (2399, 101). The layer in front matches that display
               // exactly.
               w.bounds = w.clientBounds = {2000, 100, 400, 300};
           })},
     {2399, 101},
     1,
     false,
     {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}}},
    {"a notification layer spanning both displays covers neither",
     {covering(2, Type::notification, {0, 0, 3200, 1080}), plain()},
     corner,
     std::nullopt,
     false,
     {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}}},
    {"with no displays nothing is looked through",
     {covering(2, Type::notification, {0, 0, 1920, 1080}), plain()},
     corner,
     std::nullopt,
     false,
     {}},
    {"an empty display is no display",
     {covering(2, Type::notification, {0, 0, 1920, 0.9}),
      with(plain(),
           [](auto& w) {
               // This window's corner spans x 920..1000 and y 0..48 and holds the point. The empty
               // result therefore comes from the layer in front, which matches neither the
               // zero-height display nor the unbounded one.
               w.bounds = w.clientBounds = {600, 0, 400, 300};
           })},
     {999, 0.2},
     std::nullopt,
     false,
     {{0, 0, 1920, 0}, {-inf, -inf, inf, inf}}},

    // Eligibility and size.
    {"an ineligible window gets no button",
     {with(plain(), [](auto& w) { w.isEligibleForPinning = false; })},
     corner,
     std::nullopt},
    {"unknown eligibility: an application window is eligible",
     {with(plain(), [](auto& w) { w.isEligibleForPinning = std::nullopt; })},
     corner,
     1},
    {"a known eligibility wins over the type",
     {with(plain(), [](auto& w) { w.type = Type::toolbar; })},
     corner,
     1},
    {"119 points wide never gets the button",
     {with(plain(),
           [](auto& w) {
               // With the right edge at 499, the point moves to x 498, so only the width, one
               // short of 120, rules the window out.
               w.bounds = w.clientBounds = {380, 200, 119, 300};
           })},
     {498, 247},
     std::nullopt},
    {"79 points high never gets the button",
     {with(plain(),
           [](auto& w) {
               w.bounds = w.clientBounds = {100, 200, 400, 79};
           })},
     corner,
     std::nullopt},
    {"the smallest pinnable window gets it",
     {with(plain(),
           [](auto& w) {
               // 120 x 80 is the smallest size the cases accept, and its corner area is the same x
               // 420..500, y 200..248 as plain()'s.
               w.bounds = w.clientBounds = {380, 200, 120, 80};
           })},
     corner,
     1},
    {"no windows at all", {}, corner, std::nullopt},
};

TEST(HoverTriggerHitTestTest, Candidates) {
    for (const HitCase& c : hitCases) {
        const auto found = HoverTriggerHitTest::candidate(c.point, c.windows, ownPID, c.ignoring,
                                                          c.expanded, c.displays);
        // Maps the result to its ID so it compares against the table's expected ID.
        EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, c.expected) << c.name;
        if (found) {
            // The window comes back as it went in.
            const auto original = std::find_if(c.windows.begin(), c.windows.end(),
                                               [&](const auto& w) { return w.id == found->id; });
            // Stops before dereferencing if the returned ID is not in the input list.
            ASSERT_NE(original, c.windows.end()) << c.name;
            EXPECT_EQ(*found, *original) << c.name;
        }
    }
}

// Every X11 window type, as a window covering the whole display in front of an eligible
// window, as a small window over its corner, and fully transparent.
TEST(HoverTriggerHitTestTest, WindowTypesInFrontOfTheCorner) {
    // The desktop is looked through wherever it is, and a notification only when it covers the
    // whole display. Every other type blocks in both places, and any type at alpha 0 is looked
    // through.
    const struct {
        Type type;
        bool lookedThroughCoveringTheDisplay;
        bool lookedThroughOverTheCorner;
    } cases[] = {
        {Type::normal, false, false},
        {Type::dialog, false, false},
        {Type::utility, false, false},
        {Type::toolbar, false, false},
        {Type::menu, false, false},
        {Type::splash, false, false},
        {Type::dock, false, false},
        {Type::desktop, true, true},
        {Type::dropdownMenu, false, false},
        {Type::popupMenu, false, false},
        {Type::combo, false, false},
        {Type::tooltip, false, false},
        {Type::notification, true, false},
        {Type::dnd, false, false},
        {Type::untypedOverrideRedirect, false, false},
    };
    // Makes sure the table lists every type, assuming the enum runs from 0 to
    // untypedOverrideRedirect without gaps.
    ASSERT_EQ(std::size(cases), std::size_t(Type::untypedOverrideRedirect) + 1);
    // Neither front window used here has its corner over the point, so a found window can only be
    // plain() behind it: true means the front window was looked through.
    auto hit = [](const HoverTriggerWindow& front) {
        const std::vector<HoverTriggerWindow> windows = {front, plain()};
        return HoverTriggerHitTest::candidate(corner, windows, ownPID, std::nullopt, false,
                                              oneDisplay)
            .has_value();
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hit(covering(2, c.type, oneDisplay[0])), c.lookedThroughCoveringTheDisplay)
            << "covering the display: type " << int(c.type);
        EXPECT_EQ(hit(covering(2, c.type, {450, 220, 200, 100})), c.lookedThroughOverTheCorner)
            << "over the corner: type " << int(c.type);
        EXPECT_TRUE(hit(covering(2, c.type, oneDisplay[0], 0)))
            << "transparent: type " << int(c.type);
    }
}

// With eligibility unknown, only application windows are offered the button.
TEST(HoverTriggerHitTestTest, UnknownEligibilityFollowsTheWindowType) {
    // Casts each integer up to the last enum value into a type, so every type is tried.
    for (int i = 0; i <= int(Type::untypedOverrideRedirect); ++i) {
        const auto type = Type(i);
        const bool application =
            type == Type::normal || type == Type::dialog || type == Type::utility;
        EXPECT_EQ(hoverTriggerTraits(type).isApplicationWindow, application) << i;
        // A lone window of this type with unknown eligibility, so only its type decides.
        const std::vector<HoverTriggerWindow> windows = {with(plain(), [&](auto& w) {
            w.type = type;
            w.isEligibleForPinning = std::nullopt;
        })};
        // The desktop is looked through, so it never gets there either.
        EXPECT_EQ(
            HoverTriggerHitTest::candidate(corner, windows, ownPID, std::nullopt, false, oneDisplay)
                .has_value(),
            application)
            << i;
    }
}

} // namespace
} // namespace quillet
