/*
 * Tests the hover-preview logic. PreviewHoverSession records which preview identity is showing and
 * when the active one was last hidden, and from that chooses a show delay. The delay is zero while
 * a preview shows or shortly after it hides, and the given initial delay otherwise.
 * PreviewHoverState keeps hover flags for the mini window and the preview plus an Escape
 * suppression, updated by hover reports, polls and dismissal. Its nextStep turns those flags,
 * together with enabled, visible and delay inputs, into a PreviewVisibilityStep action.
 */
#include "core/preview/PreviewHoverSession.h"
#include "core/preview/PreviewHoverState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace quillet {
namespace {

// Two distinct identities; the tests rely only on their being unequal.
const PreviewIdentity A = {0xa};
const PreviewIdentity B = {0xb};
// The configured delay handed to delay(); the session returns it unchanged whenever no grace
// applies.
constexpr double initial = 0.5;

// After the hide at 110, delay is 0 at 110, 110.2 and 110.35, but the initial delay at 110.36 and
// 200. So the grace ends between 0.35 and 0.36 seconds after the stamp. A clock earlier than the
// stamp (109.9) also gets the initial delay.
TEST(PreviewHoverSessionTest, DelayIsZeroWhileAPreviewShowsAndWithinTheGrace) {
    PreviewHoverSession session;
    EXPECT_EQ(session.delay(100, initial), initial) << "nothing shown yet";

    session.didShow(A);
    EXPECT_EQ(session.activeID(), A);
    EXPECT_EQ(session.delay(100, initial), 0) << "another preview shows";
    // A hide from B is ignored because A is the active preview, so no dismissal stamp is set.
    session.didHide(B, 101);
    EXPECT_EQ(session.activeID(), A) << "a hide report of an inactive preview changes nothing";
    EXPECT_EQ(session.dismissedAt(), std::nullopt);

    session.didHide(A, 110);
    EXPECT_EQ(session.activeID(), std::nullopt);
    const struct {
        double now;
        double delay;
    } afterHide[] = {
        {110, 0}, {110.2, 0}, {110.35, 0}, {110.36, initial}, {200, initial}, {109.9, initial},
    };
    for (const auto& c : afterHide)
        EXPECT_EQ(session.delay(c.now, initial), c.delay) << c.now;

    // The same preview hiding again later is stale: the stamp stays.
    session.didHide(A, 300);
    EXPECT_EQ(session.dismissedAt(), 110);

    // Reset clears the stamp too: 110.1 would be inside the grace, yet it now gets the initial
    // delay.
    session.reset();
    EXPECT_EQ(session.delay(110.1, initial), initial);
    EXPECT_EQ(session.activeID(), std::nullopt);
}

// Models the hand-over order: A's hide is reported before B's show, at the same time stamp.
TEST(PreviewHoverSessionTest, SwitchingHandsOverFromOnePreviewToTheNext) {
    PreviewHoverSession session;
    session.didShow(A);
    // B is hovered while A shows: B's preview comes at once. Before it shows, A's is hidden
    // (reporting its hide), then B's show is recorded.
    EXPECT_EQ(session.delay(10, initial), 0);
    session.didHide(A, 10);
    session.didShow(B);
    EXPECT_EQ(session.activeID(), B);
    EXPECT_EQ(session.dismissedAt(), std::nullopt);
    // A late hide report from A does not end B's preview.
    session.didHide(A, 10.05);
    EXPECT_EQ(session.activeID(), B);
    // B is showing, so the delay is zero regardless of how long ago A was hidden.
    EXPECT_EQ(session.delay(30, initial), 0);
}

using Surface = PreviewHoverSurface;

// One scenario: events replayed on a fresh state, then the expected final mini-window flag,
// preview flag and suppression.
struct HoverCase {
    const char* name;
    // Applied in order: a hover report, a poll, or the dismiss action.
    struct Event {
        enum { hover, poll, dismiss } kind;
        Surface surface = Surface::miniWindow;
        bool a = false; // hovering, or in the mini window for a poll
        bool b = false; // in the preview for a poll
        // Expected return of reconcile for a poll event; ignored for hover and dismiss events.
        bool pollReportsChange = false;
    };
    std::vector<Event> events;
    bool miniWindow;
    bool preview;
    bool suppressed;
};

using E = HoverCase::Event;

// Once Escape suppresses, hover reports that enter are ignored. A hover report of leaving, or a
// poll outside both windows, ends the suppression, and only then does entering count again.
const HoverCase hoverCases[] = {
    {"entering the mini window", {{E::hover, Surface::miniWindow, true}}, true, false, false},
    {"moving into the preview keeps hovering",
     {{E::hover, Surface::miniWindow, true},
      {E::hover, Surface::miniWindow, false},
      {E::hover, Surface::preview, true}},
     false,
     true,
     false},
    {"Escape clears both flags and suppresses",
     {{E::hover, Surface::preview, true}, {E::dismiss}},
     false,
     false,
     true},
    {"while suppressed, hovering does not count",
     {{E::hover, Surface::miniWindow, true},
      {E::dismiss},
      {E::hover, Surface::preview, true},
      {E::hover, Surface::miniWindow, true}},
     false,
     false,
     true},
    {"leaving both ends the suppression, and coming back counts",
     {{E::hover, Surface::miniWindow, true},
      {E::dismiss},
      {E::hover, Surface::miniWindow, false},
      {E::hover, Surface::miniWindow, true}},
     true,
     false,
     false},
    {"a poll inside either window while suppressed changes nothing else",
     {{E::hover, Surface::miniWindow, true},
      {E::dismiss},
      {E::poll, Surface::miniWindow, true, false, false},
      {E::poll, Surface::miniWindow, false, true, false}},
     false,
     false,
     true},
    {"a poll outside both ends the suppression; the next poll inside counts",
     {{E::hover, Surface::miniWindow, true},
      {E::dismiss},
      {E::poll, Surface::miniWindow, false, false, false},
      {E::poll, Surface::miniWindow, true, false, true}},
     true,
     false,
     false},
    {"a poll that agrees with the flags reports nothing",
     {{E::hover, Surface::miniWindow, true}, {E::poll, Surface::miniWindow, true, false, false}},
     true,
     false,
     false},
    {"a poll corrects a missed leave",
     {{E::hover, Surface::miniWindow, true}, {E::poll, Surface::miniWindow, false, true, true}},
     false,
     true,
     false},
};

// Poll results are checked at each event with its index in the message, while the flags are
// checked once after the last event.
TEST(PreviewHoverStateTest, HoverFlagsAndEscapeSuppression) {
    for (const HoverCase& c : hoverCases) {
        PreviewHoverState state;
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            const E& e = c.events[i];
            switch (e.kind) {
            case E::hover:
                state.hoverChanged(e.surface, e.a);
                break;
            case E::poll:
                EXPECT_EQ(state.reconcile(e.a, e.b), e.pollReportsChange)
                    << c.name << ", event " << i;
                break;
            case E::dismiss:
                state.dismissByEscape();
                break;
            }
        }
        EXPECT_EQ(state.miniWindowHovering(), c.miniWindow) << c.name;
        EXPECT_EQ(state.previewHovering(), c.preview) << c.name;
        EXPECT_EQ(state.isDismissedByEscape(), c.suppressed) << c.name;
    }
}

TEST(PreviewHoverStateTest, NextStep) {
    using Action = PreviewVisibilityStep::Action;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        bool hovering;
        bool enabled;
        bool visible;
        double delay;
        PreviewVisibilityStep step;
    } cases[] = {
        {"switched off hides a visible preview", true, false, true, 0.5, {Action::hideNow}},
        {"switched off schedules nothing", false, false, false, 0.5, {Action::hideNow}},
        {"hovered and showing: nothing to do", true, true, true, 0.5, {Action::keep}},
        {"hovered: show after the delay, fading in",
         true,
         true,
         false,
         0.5,
         {Action::show, 0.5, true}},
        {"no delay: show at once, no fade", true, true, false, 0, {Action::show, 0, false}},
        {"a negative delay is no delay", true, true, false, -1, {Action::show, 0, false}},
        {"a NaN delay is no delay", true, true, false, nan, {Action::show, 0, false}},
        {"left both: hide shortly", false, true, true, 0.5, {Action::hideLater, 0.12}},
        {"left both with nothing showing: hide shortly anyway",
         false,
         true,
         false,
         0.5,
         {Action::hideLater, 0.12}},
    };
    for (const auto& c : cases) {
        PreviewHoverState state;
        // Only the mini-window flag is set, so the `hovering` column covers the case where the
        // preview flag stays false.
        state.hoverChanged(Surface::miniWindow, c.hovering);
        EXPECT_EQ(state.nextStep(c.enabled, c.visible, c.delay), c.step) << c.name;
    }
}

} // namespace
} // namespace quillet
