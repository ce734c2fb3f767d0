/*
 * Checks how still-picture detection decides that a luminance grid has changed, and how
 * QuietReminderMonitor turns a stream of timed samples into a badge that shows once the picture
 * has stayed still for the threshold. The table-driven sequences send ingest, configure and reset
 * calls in order to one fresh monitor. After each call they check both the returned report and
 * isVisible. A second test walks every pair of source states. A last test checks that construction
 * and configure clamp the threshold in the same way.
 */
#include "core/quietreminder/QuietReminderMonitor.h"
#include "core/quietreminder/QuietReminderSettings.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace quillet {
namespace {

// This is the length of a full sample; a grid of any other length counts as changed.
constexpr std::size_t cells = QuietReminderSettings::gridWidth * QuietReminderSettings::gridHeight;

// A mid-grey grid with the listed cells moved by the given amounts.
QuietReminderSample grid(std::initializer_list<std::pair<std::size_t, int>> moved = {},
                         int base = 128) {
    // The value base + delta is cast to uint8_t, so callers must keep it within 0..255; with base
    // 128, the deltas used here run from -128 to 127.
    QuietReminderSample s{std::vector<std::uint8_t>(cells, std::uint8_t(base))};
    for (auto [index, delta] : moved)
        s.luminance[index] = std::uint8_t(base + delta);
    return s;
}

// Uses the tolerance and minimum count from QuietReminderSettings, so the cases below fix the
// behaviour those settings give: at least four cells must each move by 13 or more.
bool changed(const QuietReminderSample& a, const QuietReminderSample& b) {
    return a.differs(b, QuietReminderSettings::changeTolerance,
                     QuietReminderSettings::minimumChangedSamples);
}

TEST(QuietReminderSampleTest, ChangedOnlyWhenFourCellsMoveBeyondTheTolerance) {
    // "every cell by 12" compares 140 with 128: every cell moved, but none by more than the
    // tolerance, so it is still.
    const struct {
        const char* name;
        QuietReminderSample sample;
        bool changed;
    } cases[] = {
        {"identical", grid(), false},
        {"three cells, however strongly", grid({{0, 127}, {500, -128}, {1023, 127}}), false},
        {"four cells by 13", grid({{0, 13}, {1, 13}, {2, 13}, {3, 13}}), true},
        {"four cells by exactly 12", grid({{0, 12}, {1, 12}, {2, 12}, {3, 12}}), false},
        {"four cells by 13 in both directions", grid({{10, 13}, {20, -13}, {30, 13}, {40, -13}}),
         true},
        {"three by 13 and one by 12", grid({{0, 13}, {1, 13}, {2, 13}, {3, 12}}), false},
        {"every cell by 12", grid({}, 140), false},
        {"every cell by 13", grid({}, 141), true},
        {"a grid of another size", QuietReminderSample{std::vector<std::uint8_t>(cells - 1, 128)},
         true},
        {"an empty grid", QuietReminderSample{}, true},
    };
    // Each case is checked in both argument orders, so differs must be symmetric; a size mismatch,
    // even an empty sample against a full one, counts as a change.
    for (const auto& c : cases) {
        EXPECT_EQ(changed(c.sample, grid()), c.changed) << c.name;
        EXPECT_EQ(changed(grid(), c.sample), c.changed) << c.name << " (reversed)";
    }
    // Two empty samples have the same size and no cells to compare, so they count as unchanged.
    EXPECT_FALSE(changed(QuietReminderSample{}, QuietReminderSample{})) << "two empty grids";
}

// One call on the monitor and what it must answer.
struct MonitorStep {
    // Only the fields for the step's kind are read: sample and time for ingest, enabled and
    // threshold for configure, and nothing for reset.
    enum Kind { ingest, configure, reset } kind;
    QuietReminderSample sample = {};
    double time = 0;
    bool enabled = true;
    double threshold = 45;
    // Whether the call reports a change (configure reports nothing), and the badge after it.
    bool reportsChange = false;
    bool visible = false;
};

MonitorStep ingestAt(double time, bool reportsChange, bool visible,
                     const QuietReminderSample& sample = grid()) {
    // enabled and threshold are filled with the usual values only to complete the aggregate;
    // ingest never reads them.
    return {MonitorStep::ingest, sample, time, true, 45, reportsChange, visible};
}
MonitorStep configured(bool enabled, double threshold, bool visible) {
    // configure returns nothing, so reportsChange stays false and the runner leaves reported at
    // false.
    return {MonitorStep::configure, {}, 0, enabled, threshold, false, visible};
}
MonitorStep resetStep(bool reportsChange) {
    // After a reset the badge is expected hidden whatever came before.
    return {MonitorStep::reset, {}, 0, true, 45, reportsChange, false};
}

// Four cells move by 50, far past the tolerance, so ingesting this after the plain grid is a
// change, and ingesting it again is still.
const QuietReminderSample other = grid({{0, 50}, {1, 50}, {2, 50}, {3, 50}});

struct MonitorSequence {
    const char* name;
    double threshold;
    std::vector<MonitorStep> steps;
};

// Worked example from the second sequence: still from 0, the badge shows at 45; the change at 50
// hides it and makes 50 the new start, so 94.99 falls short and 95 (50 + 45) shows it again. In
// the drift sequence, 113 at 30 is 13 from the 100 baseline, so the count restarts at 30 without a
// report because the badge was already hidden, and it shows at 75.
const MonitorSequence monitorSequences[] = {
    {"the badge shows on the first sample at or after the threshold",
     45,
     {ingestAt(0, false, false), ingestAt(44.5, false, false), ingestAt(44.99, false, false),
      ingestAt(45, true, true), ingestAt(45.5, false, true)}},
    {"a change hides it and restarts the count from that sample",
     45,
     {ingestAt(0, false, false), ingestAt(45, true, true), ingestAt(50, true, false, other),
      ingestAt(94.99, false, false, other), ingestAt(95, true, true, other)}},
    {"a change under the tolerance counts as still",
     45,
     {ingestAt(0, false, false), ingestAt(20, false, false, grid({{0, 90}, {1, 90}, {2, 90}})),
      ingestAt(45, true, true, grid({{7, 12}, {8, 12}, {9, 12}, {10, 12}}))}},
    {"slow drift adds up against the first still picture",
     45,
     {ingestAt(0, false, false, grid({}, 100)), ingestAt(10, false, false, grid({}, 106)),
      ingestAt(20, false, false, grid({}, 112)),
      // 13 away from the baseline, though only 1 from the previous sample.
      ingestAt(30, false, false, grid({}, 113)), ingestAt(74.99, false, false, grid({}, 113)),
      ingestAt(75, true, true, grid({}, 113))}},
    {"the threshold is clamped to its minimum",
     3,
     {ingestAt(0, false, false), ingestAt(4.99, false, false), ingestAt(5, true, true)}},
    {"a new threshold applies to the running count",
     45,
     {ingestAt(0, false, false), ingestAt(9, false, false), configured(true, 10, false),
      ingestAt(10, true, true), configured(true, 1000, true), ingestAt(11, true, false)}},
    {"switching off hides the badge and forgets the picture",
     5,
     {ingestAt(0, false, false), ingestAt(5, true, true), configured(false, 5, false),
      ingestAt(6, false, false), configured(true, 5, false), ingestAt(7, false, false),
      ingestAt(11.99, false, false), ingestAt(12, true, true)}},
    {"reset reports hiding a visible badge, and only then",
     5,
     {resetStep(false), ingestAt(0, false, false), ingestAt(5, true, true), resetStep(true),
      ingestAt(6, false, false), ingestAt(11, true, true)}},
};

TEST(QuietReminderMonitorTest, Sequences) {
    for (const MonitorSequence& c : monitorSequences) {
        // Every sequence starts enabled with its own threshold, which the monitor clamps (3
        // becomes 5, so the badge shows at 5).
        QuietReminderMonitor monitor(true, c.threshold);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const MonitorStep& s = c.steps[i];
            // reported stays false for configure steps, because configure has no result to record.
            bool reported = false;
            switch (s.kind) {
            case MonitorStep::ingest:
                // In the threshold sequence, configure(true, 1000) clamps to 300 but leaves a
                // visible badge showing; the next ingest at 11 is what hides it and reports the
                // flip.
                reported = monitor.ingest(s.sample, s.time);
                break;
            case MonitorStep::configure:
                monitor.configure(s.enabled, s.threshold);
                break;
            case MonitorStep::reset:
                reported = monitor.reset();
                break;
            }
            EXPECT_EQ(reported, s.reportsChange) << c.name << ", step " << i;
            EXPECT_EQ(monitor.isVisible(), s.visible) << c.name << ", step " << i;
        }
    }
}

// Every change of source state hides the badge and forgets the picture; only live counts.
TEST(QuietReminderMonitorTest, SourceStateTransitions) {
    using State = QuietReminderSourceState;
    // Using all three states gives nine pairs, including the three where the state does not
    // change.
    const State states[] = {State::live, State::frozen, State::unavailable};
    for (State from : states) {
        for (State to : states) {
            QuietReminderMonitor monitor(true, 5);
            // The starting state is set before any sample; with threshold 5, the samples at 0 and
            // 5 show the badge only when that state is live.
            monitor.setSourceState(from);
            monitor.ingest(grid(), 0);
            const bool wasVisible = monitor.ingest(grid(), 5);
            EXPECT_EQ(wasVisible, from == State::live) << int(from) << "->" << int(to);

            // The result is true only when the state really changes and that change hides a
            // visible badge; setting the same state again keeps both the badge and the count.
            EXPECT_EQ(monitor.setSourceState(to), from != to && wasVisible)
                << int(from) << "->" << int(to);
            EXPECT_EQ(monitor.sourceState(), to);
            EXPECT_EQ(monitor.isVisible(), from == to && wasVisible)
                << int(from) << "->" << int(to);

            // Counting starts again from the next sample, and only while live.
            monitor.ingest(grid(), 6);
            // After a real change the picture is forgotten, so the sample at 6 only starts a new
            // count; without a change, a live count running from 0 keeps the badge showing.
            EXPECT_EQ(monitor.isVisible(), from == to && to == State::live)
                << int(from) << "->" << int(to);
            monitor.ingest(grid(), 11);
            // At 11 (6 + 5) the restarted count reaches the threshold, but only a live state lets
            // the badge show.
            EXPECT_EQ(monitor.isVisible(), to == State::live) << int(from) << "->" << int(to);
        }
    }
}

TEST(QuietReminderMonitorTest, ConstructionAndConfigurationClampTheThreshold) {
    const struct {
        double given;
        double threshold;
    } cases[] = {{3, 5}, {1000, 300}, {44.5, 45}, {0, 45}, {-2, 45}, {120, 120}};
    for (const auto& c : cases) {
        EXPECT_EQ(QuietReminderMonitor(true, c.given).threshold(), c.threshold) << c.given;
        // The monitor starts disabled so the loop can also check that configure(true, …) enables
        // it.
        QuietReminderMonitor monitor(false, 45);
        monitor.configure(true, c.given);
        EXPECT_EQ(monitor.threshold(), c.threshold) << c.given;
        EXPECT_TRUE(monitor.isEnabled());
    }
    // A disabled monitor starts hidden, and its source state is still live.
    const QuietReminderMonitor off(false, 45);
    EXPECT_FALSE(off.isEnabled());
    EXPECT_FALSE(off.isVisible());
    EXPECT_EQ(off.sourceState(), QuietReminderSourceState::live);
}

} // namespace
} // namespace quillet
