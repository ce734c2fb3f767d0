// Where the quiet reminder's source state comes from. With damage-driven capture a window that
// stops changing sends no frames, and that silence is what "still" means, so the state cannot
// come from how long ago the last frame arrived. It comes from the capture layer's own account
// of the stream instead: a stream that is delivering or still shows the source as it is (live);
// one that cannot read the source (minimised, unmapped, off the current desktop), has not
// delivered yet, is paused, or whose source the window manager reports minimised or on
// another desktop, shows an old picture (frozen); an error shown instead of a
// picture is unavailable. After any period that was not live, the picture is trusted again only
// once a fresh frame has arrived.
#pragma once

#include "core/quietreminder/QuietReminderSourceState.h"

namespace quillet {

// The capture stream's activity as the capture layer reports it.
enum class QuietReminderCaptureActivity {
    // Running, no frame delivered yet.
    starting,
    // Frames arrive because the source changes.
    delivering,
    // No frames because the source has not changed since the last one.
    still,
    // The source cannot be read: the last frame is all there is.
    stalled,
    stopped,
};

struct QuietReminderSourceReport {
    bool isShowingError = false;
    bool isCapturePaused = false;
    QuietReminderCaptureActivity activity = QuietReminderCaptureActivity::starting;
    // The window manager says the source is minimised or on another desktop. Some keep such
    // windows mapped, so the capture alone may still call the stream still.
    bool isSourceAway = false;
};

class QuietReminderSourceTracker {
public:
    // The state after a frame arrived with the stream as `report` describes it.
    QuietReminderSourceState frameArrived(const QuietReminderSourceReport& report);
    // The state now.
    QuietReminderSourceState refresh(const QuietReminderSourceReport& report);

    bool needsFreshFrame() const { return awaitingFrame; }

private:
    // Nothing is trusted before the first frame.
    bool awaitingFrame = true;
};

} // namespace quillet
