// Decides when a mini window's picture has stayed still long enough to show the quiet badge.
// It keeps the picture since the last change (the baseline) and when it was taken; the badge
// shows once a sample still matches the baseline `threshold` seconds after it. Anything that
// makes the picture untrustworthy (switched off, a source that is not live, a reset) clears
// that history, so counting starts again from the next sample. Time is seconds of a monotonic
// clock, passed in.
//
// Every operation that returns a bool returns whether `isVisible` changed.
#pragma once

#include "core/quietreminder/QuietReminderSample.h"
#include "core/quietreminder/QuietReminderSourceState.h"

#include <optional>

namespace quillet {

class QuietReminderMonitor {
public:
    // `threshold` is clamped (QuietReminderSettings::clamped).
    QuietReminderMonitor(bool enabled, double threshold);

    bool isEnabled() const { return enabled; }
    double threshold() const { return stillThreshold; }
    bool isVisible() const { return visible; }
    QuietReminderSourceState sourceState() const { return source; }

    // Switching off clears the history; a new threshold applies from the next sample. Reports
    // nothing: the caller shows the badge from the next sample's answer.
    void configure(bool enabled, double threshold);
    bool reset();
    bool setSourceState(QuietReminderSourceState state);
    bool ingest(const QuietReminderSample& sample, double now);

private:
    bool clearHistory();
    bool setVisible(bool value);

    bool enabled;
    double stillThreshold;
    bool visible = false;
    QuietReminderSourceState source = QuietReminderSourceState::live;
    std::optional<QuietReminderSample> baseline;
    std::optional<double> lastChangeTime;
};

} // namespace quillet
