#include "core/sourcetracking/SourceWindowBounds.h"
#include "core/sourcetracking/SourceWindowPresence.h"
#include "core/sourcetracking/SourceWindowSizeTracker.h"
#include "tests/support/NonFinite.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace quillet {
namespace {

using test::inf;
using test::nan;

struct TrackingStep {
    std::optional<Size> reading;
    std::optional<Size> applied;
};

struct TrackingSequence {
    const char* name;
    std::vector<TrackingStep> steps;
};

const TrackingSequence trackingSequences[] = {
    {"a size applies on its second reading",
     {{Size{800, 600}, std::nullopt}, {Size{800, 600}, Size{800, 600}}}},
    {"within a point counts as the same size",
     {{Size{800, 600}, std::nullopt}, {Size{801, 599}, Size{801, 599}}}},
    {"more than a point restarts",
     {{Size{800, 600}, std::nullopt},
      {Size{801.5, 600}, std::nullopt},
      {Size{801.5, 600}, Size{801.5, 600}}}},
    {"a growing window is applied once it settles",
     {{Size{800, 600}, std::nullopt},
      {Size{820, 610}, std::nullopt},
      {Size{850, 630}, std::nullopt},
      {Size{850, 630}, Size{850, 630}},
      {Size{850, 630}, Size{850, 630}}}},
    {"a missing reading in between restarts the count",
     {{Size{800, 600}, std::nullopt},
      {std::nullopt, std::nullopt},
      {Size{800, 600}, std::nullopt},
      {Size{800, 600}, Size{800, 600}}}},
    {"a zero width clears the pending size",
     {{Size{800, 600}, std::nullopt},
      {Size{0, 600}, std::nullopt},
      {Size{800, 600}, std::nullopt}}},
    {"a negative height clears the pending size",
     {{Size{800, 600}, std::nullopt},
      {Size{800, -1}, std::nullopt},
      {Size{800, 600}, std::nullopt}}},
    {"an infinite component clears the pending size",
     {{Size{800, 600}, std::nullopt},
      {Size{inf, 600}, std::nullopt},
      {Size{800, 600}, std::nullopt}}},
    {"NaN clears the pending size",
     {{Size{800, 600}, std::nullopt},
      {Size{800, nan}, std::nullopt},
      {Size{800, 600}, std::nullopt}}},
};

TEST(SourceWindowSizeTracker, Sequences) {
    for (const TrackingSequence& c : trackingSequences) {
        SCOPED_TRACE(c.name);
        SourceWindowSizeTracker tracker;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("reading " + std::to_string(i));
            EXPECT_EQ(tracker.update(c.steps[i].reading), c.steps[i].applied);
        }
    }
}

TEST(SourceWindowPresence, Resolve) {
    struct Case {
        bool terminated;
        bool destroyed;
        bool listed;
        SourceWindowPresence presence;
    };
    const Case cases[] = {
        {false, false, true, SourceWindowPresence::present},
        {false, false, false, SourceWindowPresence::unknown},
        {true, false, true, SourceWindowPresence::missing},
        {false, true, true, SourceWindowPresence::missing},
        {true, true, false, SourceWindowPresence::missing},
        {false, true, false, SourceWindowPresence::missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.terminated << c.destroyed << c.listed);
        EXPECT_EQ(resolveSourceWindowPresence(c.terminated, c.destroyed, c.listed), c.presence);
    }
}

TEST(SourceWindowBounds, UsableBounds) {
    struct Case {
        Rect bounds;
        bool usable;
    };
    const Case cases[] = {
        {{10, 20, 300, 200}, true}, {{-500, -20, 1, 1}, true},    {{10, 20, 0, 200}, false},
        {{10, 20, 300, -1}, false}, {{nan, 20, 300, 200}, false}, {{10, 20, inf, 200}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bounds.x << "," << c.bounds.y << " " << c.bounds.width
                                        << "x" << c.bounds.height);
        EXPECT_EQ(usableWindowBounds(c.bounds).has_value(), c.usable);
    }
}

TEST(SourceWindowBounds, Nearness) {
    const Rect b{100, 100, 800, 600};
    struct Case {
        Rect other;
        bool near;
    };
    const Case cases[] = {
        {b, true},
        {{102, 98, 802, 598}, true},
        {{102.5, 100, 800, 600}, false},
        {{100, 100, 800, 597.5}, false},
        {{100, nan, 800, 600}, false},
        {{100, 100, inf, 600}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.other.x << "," << c.other.y << " " << c.other.width
                                        << "x" << c.other.height);
        EXPECT_EQ(areWindowBoundsNear(b, c.other), c.near);
        EXPECT_EQ(areWindowBoundsNear(c.other, b), c.near);
    }
}

} // namespace
} // namespace quillet
