/*
 * Runs the stillness check: ingest compares each sample with the baseline and shows the badge once
 * the picture has matched it for the threshold, while configure, setSourceState and reset drop the
 * baseline through clearHistory.
 */
#include "core/quietreminder/QuietReminderMonitor.h"

#include "core/quietreminder/QuietReminderSettings.h"

namespace quillet {

QuietReminderMonitor::QuietReminderMonitor(bool enabled, double threshold)
    : enabled(enabled), stillThreshold(QuietReminderSettings::clamped(threshold)) {}

void QuietReminderMonitor::configure(bool isOn, double threshold) {
    const double clamped = QuietReminderSettings::clamped(threshold);
    // Switching on clears nothing, since ingest already clears the history on every sample while
    // off.
    if (isOn != enabled) {
        enabled = isOn;
        if (!enabled)
            clearHistory();
    }
    // The baseline is kept, so a lowered threshold can show the badge on the very next matching
    // sample.
    stillThreshold = clamped;
}

bool QuietReminderMonitor::reset() {
    return clearHistory();
}

bool QuietReminderMonitor::setSourceState(QuietReminderSourceState state) {
    // Repeating the current state keeps the history, so the stillness clock does not restart.
    if (state == source)
        return false;
    source = state;
    return clearHistory();
}

bool QuietReminderMonitor::ingest(const QuietReminderSample& sample, double now) {
    if (!enabled || source != QuietReminderSourceState::live)
        return clearHistory();
    if (!baseline || sample.differs(*baseline, QuietReminderSettings::changeTolerance,
                                    QuietReminderSettings::minimumChangedSamples)) {
        // The first sample, or the picture changed: the stillness clock restarts. Slow drift
        // within the tolerance is measured against this baseline until it adds up to a change.
        baseline = sample;
        lastChangeTime = now;
        return setVisible(false);
    }
    if (!lastChangeTime)
        return setVisible(false);
    // Threshold 45: a change at 100 followed by a matching sample at 145 shows the badge.
    return setVisible(now - *lastChangeTime >= stillThreshold);
}

bool QuietReminderMonitor::clearHistory() {
    baseline.reset();
    lastChangeTime.reset();
    return setVisible(false);
}

bool QuietReminderMonitor::setVisible(bool value) {
    // The flag is stored either way; only the returned bool says whether it changed.
    const bool changed = visible != value;
    visible = value;
    return changed;
}

} // namespace quillet
