/*
 * Checks HoverTriggerState, which times when the hover button shows and fades, and
 * HoverTriggerWindowCache, which hands back a stored window list. The state tests feed update
 * calls, each with a target, a time and whether the pointer is on the button, plus dismissals.
 * After each step they check the effect returned and the visibility. Further checks cover the
 * expanded region, when a fresh hit test is needed, and how long the cache reuses a list.
 */
#include "core/hovertrigger/HoverTriggerState.h"
#include "core/hovertrigger/HoverTriggerWindowCache.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace quillet {
namespace {

using Effect = HoverTriggerState::Effect;

// Two window IDs; only their difference matters.
constexpr std::uint32_t A = 11;
constexpr std::uint32_t B = 22;

// effect is what update must return, and visible is what isVisible must report after the step.
struct HoverStep {
    // An update with this target (nothing: the pointer is in no corner), or a dismissal.
    enum { update, dismiss } action;
    std::optional<std::uint32_t> target;
    double time;
    bool interacting;
    Effect effect;
    bool visible;
};

HoverStep at(std::optional<std::uint32_t> target, double time, Effect effect, bool visible,
             bool interacting = false) {
    return {HoverStep::update, target, time, interacting, effect, visible};
}

// Time and effect are unused here, since dismiss steps call dismissCurrentTarget instead of
// update.
HoverStep dismissed(bool visibleAfter = false) {
    return {HoverStep::dismiss, std::nullopt, 0, false, Effect::none, visibleAfter};
}

struct HoverSequence {
    const char* name;
    std::vector<HoverStep> steps;
};

// A target shows the button once it has stayed 0.6 s: first seen at 0, shown at 0.6, not at 0.59.
// A shown button fades 2 s after showing, at 2.6, unless the step reports the pointer on it. After
// a fade or dismissal the same window stays suppressed until the pointer moves to another window
// or to no corner. Returning to A at 3.2 then shows the button at 3.85, after a fresh 0.6 s.
const HoverSequence hoverSequences[] = {
    {"the button shows after exactly the dwell",
     {at(A, 0, Effect::hide, false), at(A, 0.59, Effect::none, false),
      at(A, 0.6, Effect::show, true), at(A, 0.8, Effect::none, true)}},
    {"a shown button fades after two seconds and the window stays suppressed",
     {at(A, 0, Effect::hide, false), at(A, 0.6, Effect::show, true),
      at(A, 2.59, Effect::none, true), at(A, 2.6, Effect::fadeOut, false),
      at(A, 2.8, Effect::none, false), at(A, 60, Effect::none, false)}},
    {"the pointer on the button keeps it however long, and it fades once it leaves",
     {at(A, 0, Effect::hide, false), at(A, 0.6, Effect::show, true),
      at(A, 5, Effect::none, true, true), at(A, 500, Effect::none, true, true),
      at(A, 500.2, Effect::fadeOut, false)}},
    {"after a fade another window hides, and coming back dwells afresh",
     {at(A, 0, Effect::hide, false), at(A, 0.6, Effect::show, true),
      at(A, 2.6, Effect::fadeOut, false), at(B, 3, Effect::hide, false),
      at(A, 3.2, Effect::hide, false), at(A, 3.79, Effect::none, false),
      at(A, 3.85, Effect::show, true)}},
    {"leaving every corner ends the suppression",
     {at(A, 0, Effect::hide, false), at(A, 0.6, Effect::show, true),
      at(A, 2.6, Effect::fadeOut, false), at(std::nullopt, 2.8, Effect::hide, false),
      at(A, 3, Effect::hide, false), at(A, 3.6, Effect::show, true)}},
    {"another window during the dwell restarts it",
     {at(A, 0, Effect::hide, false), at(A, 0.5, Effect::none, false),
      at(B, 0.55, Effect::hide, false), at(B, 1.1, Effect::none, false),
      at(B, 1.2, Effect::show, true)}},
    {"another window while shown hides the button",
     {at(A, 0, Effect::hide, false), at(A, 0.6, Effect::show, true),
      at(B, 0.8, Effect::hide, false)}},
    {"no target hides even when nothing is shown",
     {at(std::nullopt, 0, Effect::hide, false), at(std::nullopt, 0.2, Effect::hide, false)}},
    {"a dismissed button stays away while the pointer stays",
     {at(A, 0, Effect::hide, false), at(A, 0.6, Effect::show, true), dismissed(),
      at(A, 0.8, Effect::none, false), at(A, 10, Effect::none, false),
      at(B, 10.2, Effect::hide, false)}},
    {"dismissing while idle suppresses nothing",
     {dismissed(), at(A, 0, Effect::hide, false), at(A, 0.6, Effect::show, true)}},
    {"dismissing during the dwell suppresses that window",
     {at(A, 0, Effect::hide, false), dismissed(), at(A, 5, Effect::none, false)}},
};

TEST(HoverTriggerStateTest, UpdateSequences) {
    for (const HoverSequence& c : hoverSequences) {
        // Each sequence starts from a fresh state.
        HoverTriggerState state;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const HoverStep& step = c.steps[i];
            if (step.action == HoverStep::dismiss) {
                state.dismissCurrentTarget();
            } else {
                EXPECT_EQ(state.update(step.target, step.time, step.interacting), step.effect)
                    << c.name << ", step " << i;
            }
            EXPECT_EQ(state.isVisible(), step.visible) << c.name << ", step " << i;
            // A shown button always has its target.
            if (state.isVisible()) {
                EXPECT_TRUE(state.targetID().has_value()) << c.name << ", step " << i;
            }
        }
    }
}

TEST(HoverTriggerStateTest, ExpandedRegionAndFreshHitsFollowTheButton) {
    HoverTriggerState state;
    EXPECT_FALSE(state.usesExpandedRegion());
    // With nothing tracked, no time needs a fresh hit.
    EXPECT_FALSE(state.requiresFreshHit(100));

    state.update(A, 0, false);
    EXPECT_FALSE(state.usesExpandedRegion());
    // 0.59 is before the dwell ends at 0.6, so a cached list is still acceptable.
    EXPECT_FALSE(state.requiresFreshHit(0.59));
    // About to come up: the next read must not come from the cache.
    EXPECT_TRUE(state.requiresFreshHit(0.6));

    state.update(A, 0.6, false);
    EXPECT_TRUE(state.usesExpandedRegion());
    EXPECT_TRUE(state.requiresFreshHit(0.6));
    EXPECT_EQ(state.shownAt(), 0.6);

    // 2 s after showing at 0.6, this update fades the button.
    state.update(A, 2.6, false);
    // Suppressed: the larger area keeps the window until the pointer really leaves.
    EXPECT_TRUE(state.usesExpandedRegion());
    // While suppressed, no time forces a fresh hit.
    EXPECT_FALSE(state.requiresFreshHit(20));
    EXPECT_EQ(state.targetID(), A);

    // reset clears the target, the show time and the expanded region together.
    state.reset();
    EXPECT_FALSE(state.usesExpandedRegion());
    EXPECT_EQ(state.targetID(), std::nullopt);
    EXPECT_EQ(state.shownAt(), std::nullopt);
    // After a reset the same window dwells from the start again.
    EXPECT_EQ(state.update(A, 13, false), Effect::hide);
    EXPECT_EQ(state.update(A, 13.5, false), Effect::none);
}

// The list stored at (100, 100) at time 2 comes back from time 2 up to, but not including, 2.6,
// and only for moves under 0.5 on each axis. An earlier time, a NaN time or a NaN point never gets
// it.
TEST(HoverTriggerWindowCacheTest, ReusesAListOnlyWhileRecentAndThePointerStill) {
    const std::vector<HoverTriggerWindow> list = {
        {7, 100, {0, 0, 400, 300}, {0, 0, 400, 300}, HoverTriggerWindowType::normal, 1, true}};
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        Point point;
        double time;
        bool hit;
    } cases[] = {
        {"same point and time", {100, 100}, 2, true},
        {"0.59 s later", {100, 100}, 2.59, true},
        {"0.6 s later", {100, 100}, 2.6, false},
        {"earlier than stored", {100, 100}, 1.99, false},
        {"moved 0.49 on both axes", {100.49, 99.51}, 2.1, true},
        {"moved 0.5 on x", {100.5, 100}, 2.1, false},
        {"moved 0.5 on y", {100, 99.5}, 2.1, false},
        {"NaN time", {100, 100}, nan, false},
        {"NaN point", {nan, 100}, 2.1, false},
    };

    HoverTriggerWindowCache empty;
    // A default-constructed cache has nothing to return.
    EXPECT_EQ(empty.value({0, 0}, 0), nullptr) << "nothing stored";

    HoverTriggerWindowCache cache;
    cache.store(list, {100, 100}, 2);
    for (const auto& c : cases) {
        const auto* found = cache.value(c.point, c.time);
        EXPECT_EQ(found != nullptr, c.hit) << c.name;
        if (found != nullptr) {
            // A hit returns the stored list, compared by value.
            EXPECT_EQ(*found, list) << c.name;
        }
    }

    // A new store replaces list, point and time together.
    cache.store({}, {300, 300}, 20);
    // Time 10.1 is before the new store at 20 and the point is the old one, so both rules miss.
    EXPECT_EQ(cache.value({100, 100}, 10.1), nullptr);
    ASSERT_NE(cache.value({300, 300}, 20.1), nullptr);
    // A stored empty list is still a hit: non-null, pointing at an empty list.
    EXPECT_TRUE(cache.value({300, 300}, 20.1)->empty());

    // Assigning a default-constructed cache drops the stored list.
    cache = {};
    EXPECT_EQ(cache.value({300, 300}, 20.1), nullptr) << "emptied";
}

} // namespace
} // namespace quillet
