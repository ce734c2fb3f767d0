#include "core/onboarding/IllustrationTimeline.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(IllustrationTimelineTest, TicksAddThePassedTimeCappedAndLoop) {
    struct Step {
        double now;
        double elapsed;
    };
    IllustrationTimeline timeline;
    timeline.resume(100.0);
    const Step steps[] = {
        {100.033, 0.033}, {100.066, 0.066},
        {105.0, 0.166}, // a five-second stall counts as one capped step
        {104.0, 0.166}, // a clock that went backwards adds nothing
        {104.05, 0.216},
    };
    for (const Step& step : steps) {
        timeline.tick(step.now);
        EXPECT_NEAR(timeline.elapsed(), step.elapsed, 1e-9) << step.now;
    }

    IllustrationTimeline looping;
    looping.resume(0);
    double now = 0;
    for (int i = 0; i < 73; ++i)
        looping.tick(now += 0.1);
    EXPECT_NEAR(looping.elapsed(), 7.3, 1e-9);
    EXPECT_NEAR(looping.progress(), 0.1 / 7.2, 1e-9) << "7.3 s is 0.1 s into the second loop";
}

TEST(IllustrationTimelineTest, APauseDoesNotCount) {
    IllustrationTimeline timeline;
    timeline.resume(10.0);
    timeline.tick(10.05);
    // Paused at 10.05 and resumed half a minute later: only the time after resuming counts.
    timeline.resume(40.0);
    timeline.tick(40.02);
    EXPECT_NEAR(timeline.elapsed(), 0.07, 1e-9);
}

} // namespace
} // namespace quillet
