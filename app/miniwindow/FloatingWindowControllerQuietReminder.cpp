// The mini window's quiet reminder: what it samples, and whether the picture can be trusted.
// A window that stops changing sends no frames, so silence alone means "still"; the picture
// stops counting only while the capture cannot read the source (minimised, unmapped, off the
// current desktop), is paused or failed, and until a fresh frame follows such a period.
#include "app/miniwindow/FloatingWindowController.h"

#include "app/miniwindow/FramePresenter.h"
#include "app/miniwindow/FrameView.h"
#include "app/miniwindow/MiniWindowPanel.h"
#include "app/miniwindow/MiniWindowView.h"
#include "app/quietreminder/QuietReminderController.h"
#include "core/quietreminder/QuietReminderSettings.h"

namespace quillet {

namespace {

QuietReminderCaptureActivity reminderActivity(CaptureActivity activity) {
    switch (activity) {
    case CaptureActivity::starting:
        return QuietReminderCaptureActivity::starting;
    case CaptureActivity::delivering:
        return QuietReminderCaptureActivity::delivering;
    case CaptureActivity::still:
        return QuietReminderCaptureActivity::still;
    case CaptureActivity::stalled:
        return QuietReminderCaptureActivity::stalled;
    case CaptureActivity::stopped:
        return QuietReminderCaptureActivity::stopped;
    }
    return QuietReminderCaptureActivity::stopped;
}

} // namespace

void FloatingWindowController::configureQuietReminder() {
    // Off and at the default until the first tick reads the settings.
    reminder = std::make_unique<QuietReminderController>(
        QuietReminderMonitor(false, QuietReminderSettings::defaultThreshold),
        miniWindowView->quietBadge(), *miniPanel, [this]() -> std::optional<QImage> {
            // The picture on screen; a still source sends no newer one.
            const FrameView& picture = frameView();
            if (!picture.hasImage() || picture.isShowingError())
                return std::nullopt;
            return picture.currentImage();
        });
    presenter->onFrameShown = [this] { quietReminderFrameArrived(); };
    reminder->currentSourceState = [this] {
        return quietSource.refresh(quietReminderSourceReport());
    };
    reminder->start();
}

QuietReminderSourceReport FloatingWindowController::quietReminderSourceReport() const {
    return {.isShowingError = frameView().isShowingError(),
            .isCapturePaused = capturePaused,
            .activity = reminderActivity(capture->activity()),
            .isSourceAway = sourceStateNow != SourceWindowState::live};
}

void FloatingWindowController::refreshQuietReminderSourceState() {
    if (reminder)
        reminder->setSourceState(quietSource.refresh(quietReminderSourceReport()));
}

void FloatingWindowController::quietReminderFrameArrived() {
    if (reminder)
        reminder->setSourceState(quietSource.frameArrived(quietReminderSourceReport()));
}

void FloatingWindowController::showError(const LocalizedMessage& error) {
    frameView().showError(error);
    refreshQuietReminderSourceState();
}

} // namespace quillet
