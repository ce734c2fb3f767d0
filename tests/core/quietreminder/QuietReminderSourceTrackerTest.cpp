/*
 * Checks how QuietReminderSourceTracker turns capture-layer reports into a source state. The
 * tracker is fed either through frameArrived when a frame comes in or through refresh on a
 * periodic recheck. Each sequence checks the resulting state, and that needsFreshFrame agrees with
 * it. MiniWindowTicks then connects a tracker to a QuietReminderMonitor the way a periodic
 * sampling loop would. Each tick passes the tracker's state to setSourceState before ingesting the
 * last frame. This shows that the badge can appear on a still window that sends no new frames, and
 * that it is held back while the source is away.
 */
#include "core/quietreminder/QuietReminderSourceTracker.h"
#include "core/quietreminder/QuietReminderMonitor.h"
#include "core/quietreminder/QuietReminderSettings.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quillet {
namespace {

using Activity = QuietReminderCaptureActivity;
using State = QuietReminderSourceState;

struct TrackerStep {
    // A frame arrived (true) or the mini window looked again (false).
    bool frame;
    // The report is built positionally by the helpers below.
    QuietReminderSourceReport report;
    State state;
};

// The helpers fill the report's fields in order: error() sets the first flag and paused() the
// second. capture() sets neither, and away() adds a fourth field.
QuietReminderSourceReport capture(Activity activity) {
    return {false, false, activity};
}
QuietReminderSourceReport paused(Activity activity) {
    return {false, true, activity};
}
QuietReminderSourceReport error(Activity activity) {
    return {true, false, activity};
}
// The window manager reports the source minimised or on another desktop.
QuietReminderSourceReport away(Activity activity) {
    return {false, false, activity, true};
}

struct TrackerSequence {
    const char* name;
    std::vector<TrackerStep> steps;
};

// Taken together, these sequences show the tracker's rules. Only frameArrived with a delivering
// report that is not away makes the state live. Once the state is not live, refresh cannot restore
// it, even when it reports still or delivering. An error gives unavailable until a report without
// the error flag drops it to frozen.
const TrackerSequence trackerSequences[] = {
    {"nothing is trusted before the first frame",
     {{false, capture(Activity::starting), State::frozen},
      {true, capture(Activity::delivering), State::live}}},
    {"a still stream stays live though no frames arrive",
     {{true, capture(Activity::delivering), State::live},
      {false, capture(Activity::still), State::live},
      {false, capture(Activity::still), State::live}}},
    {"a minimised source freezes, and restoring it needs a fresh frame",
     {{true, capture(Activity::delivering), State::live},
      {false, capture(Activity::stalled), State::frozen},
      {false, capture(Activity::still), State::frozen},
      {true, capture(Activity::delivering), State::live}}},
    {"a frame that arrives as the source stalls does not make it live",
     {{true, capture(Activity::delivering), State::live},
      {true, capture(Activity::stalled), State::frozen},
      {false, capture(Activity::delivering), State::frozen}}},
    {"pausing freezes at once, before the stream has stopped",
     {{true, capture(Activity::delivering), State::live},
      {false, paused(Activity::still), State::frozen},
      {false, paused(Activity::stopped), State::frozen},
      {false, capture(Activity::starting), State::frozen},
      {false, capture(Activity::still), State::frozen},
      {true, capture(Activity::delivering), State::live}}},
    {"a source reported away is frozen though its stream still looks live",
     {{true, capture(Activity::delivering), State::live},
      {false, away(Activity::still), State::frozen},
      {true, away(Activity::delivering), State::frozen},
      {false, capture(Activity::still), State::frozen},
      {true, capture(Activity::delivering), State::live}}},
    {"a stopped stream is frozen",
     {{true, capture(Activity::delivering), State::live},
      {false, capture(Activity::stopped), State::frozen}}},
    {"an error is unavailable until a fresh frame replaces it",
     {{true, capture(Activity::delivering), State::live},
      {false, error(Activity::stopped), State::unavailable},
      {false, error(Activity::still), State::unavailable},
      {false, capture(Activity::still), State::frozen},
      {true, capture(Activity::delivering), State::live}}},
};

TEST(QuietReminderSourceTrackerTest, StateFollowsTheCaptureLayer) {
    for (const TrackerSequence& c : trackerSequences) {
        QuietReminderSourceTracker tracker;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const TrackerStep& s = c.steps[i];
            const State state =
                s.frame ? tracker.frameArrived(s.report) : tracker.refresh(s.report);
            EXPECT_EQ(state, s.state) << c.name << ", step " << i;
            // Every state other than live, unavailable included, must wait for a fresh frame
            // before it can be trusted again.
            EXPECT_EQ(tracker.needsFreshFrame(), state != State::live) << c.name << ", step " << i;
        }
    }
}

// The mini window's half-second tick as it runs on a damage-driven capture: one frame, then
// silence. Each tick samples the latest frame, which is the last one that arrived.
struct MiniWindowTicks {
    QuietReminderSourceTracker tracker;
    // The threshold is 5, so with ticks every sampling interval the badge can show five seconds
    // after counting starts.
    QuietReminderMonitor monitor{true, 5};
    // The grid is uniform and frame() is always passed this same picture, so only time and source
    // state move the badge.
    QuietReminderSample latest{std::vector<std::uint8_t>(1024, 90)};

    void frame(QuietReminderSample picture) {
        latest = std::move(picture);
        // Each arriving frame is reported as delivering, which makes the monitor live at once; the
        // picture is sampled only on the next tick.
        monitor.setSourceState(tracker.frameArrived(capture(Activity::delivering)));
    }
    // Ticks every half second from `from` to `to`; returns the first time the badge showed.
    std::optional<double> tick(double from, double to, QuietReminderSourceReport report) {
        std::optional<double> shownAt;
        // The 1e-9 slack keeps the tick at `to`, since repeatedly adding the interval can
        // overshoot it slightly.
        for (double t = from; t <= to + 1e-9; t += QuietReminderSettings::samplingInterval) {
            // refresh runs before ingest, so a stalled report freezes the monitor before that
            // tick's sample can count.
            monitor.setSourceState(tracker.refresh(report));
            monitor.ingest(latest, t);
            if (monitor.isVisible() && !shownAt)
                shownAt = t;
        }
        return shownAt;
    }
};

TEST(QuietReminderSourceTrackerTest, AStillWindowShowsTheBadgeWithoutNewFrames) {
    MiniWindowTicks window;
    window.frame(window.latest);
    // The frame arrived before tick 0, so counting starts at 0; nothing shows through 4.5, and the
    // badge shows at 5.
    EXPECT_EQ(window.tick(0, 4.5, capture(Activity::still)), std::nullopt);
    EXPECT_EQ(window.tick(5, 6, capture(Activity::still)), 5.0);

    // Minimised: the badge goes and stays away however long it lasts.
    EXPECT_EQ(window.tick(6.5, 60, capture(Activity::stalled)), std::nullopt);
    // Restored without a frame yet: still not trusted.
    EXPECT_EQ(window.tick(60.5, 70, capture(Activity::still)), std::nullopt);
    // A fresh frame restarts the count from the next tick.
    window.frame(window.latest);
    // The fresh frame makes the source live, the tick at 70.5 starts the count, and the badge
    // shows at 70.5 + 5 = 75.5.
    EXPECT_EQ(window.tick(70.5, 80, capture(Activity::still)), 75.5);
}

} // namespace
} // namespace quillet
