/*
 * Turns each capture report into a source state. One flag marks any period that was not live, and
 * only a later frame arrival clears it and lets the state become live again.
 */
#include "core/quietreminder/QuietReminderSourceTracker.h"

namespace quillet {

namespace {

bool showsTheSourceAsItIs(QuietReminderCaptureActivity activity) {
    switch (activity) {
    case QuietReminderCaptureActivity::delivering:
    case QuietReminderCaptureActivity::still:
        return true;
    case QuietReminderCaptureActivity::starting:
    case QuietReminderCaptureActivity::stalled:
    case QuietReminderCaptureActivity::stopped:
        return false;
    }
    return false;
}

} // namespace

QuietReminderSourceState
QuietReminderSourceTracker::frameArrived(const QuietReminderSourceReport& report) {
    // Cleared before the refresh, so a frame arriving under a live report yields live; an error or
    // frozen report sets the flag again.
    awaitingFrame = false;
    return refresh(report);
}

QuietReminderSourceState
QuietReminderSourceTracker::refresh(const QuietReminderSourceReport& report) {
    if (report.isShowingError) {
        awaitingFrame = true;
        return QuietReminderSourceState::unavailable;
    }
    if (report.isCapturePaused || report.isSourceAway || !showsTheSourceAsItIs(report.activity)) {
        awaitingFrame = true;
        return QuietReminderSourceState::frozen;
    }
    // The report looks live, but no frame has come since the last period that was not live, so the
    // picture shown is still the old one.
    return awaitingFrame ? QuietReminderSourceState::frozen : QuietReminderSourceState::live;
}

} // namespace quillet
