// The mini window's account of its source window's state: minimised or on another desktop, as
// the window manager reports it when it changes. The last picture stays, marked; the quiet
// reminder does not take it for a still one; and a capture that gave up while the source was
// away is started again once it is back, so the picture goes live without the user's help.
#include "app/miniwindow/FloatingWindowController.h"

#include "app/miniwindow/MiniWindowView.h"
#include "app/miniwindow/SourceStateMarkView.h"

#include <QPointer>

#include <cstdio>

namespace quillet {

void FloatingWindowController::watchSourceState() {
    const auto& source = sourceWindow();
    if (sourceStateWatch || closed || !source)
        return;
    QPointer<FloatingWindowController> self(this);
    auto watch = services.accessibility.observeDesktopPlacement(
        source->id, [self](const WindowDesktopPlacement& placement) {
            if (self)
                self->sourceStateChanged(sourceWindowState(placement));
        });
    if (!watch) {
        // A gone source is the geometry poll's to notice; without window control the picture
        // simply carries no mark.
        if (watch.error().code != ErrorCode::notFound &&
            watch.error().code != ErrorCode::unavailable)
            std::fprintf(stderr, "quillet: the source window's state cannot be followed: %s\n",
                         watch.error().description.c_str());
        return;
    }
    sourceStateWatch = std::move(watch->subscription);
    sourceStateChanged(sourceWindowState(watch->placement));
}

void FloatingWindowController::sourceStateChanged(SourceWindowState state) {
    if (closed || state == sourceStateNow)
        return;
    sourceStateNow = state;
    miniWindowView->sourceStateMark().setState(state);
    refreshQuietReminderSourceState();
    if (state != SourceWindowState::live || !captureEndedWhileAway)
        return;
    captureEndedWhileAway = false;
    if (!capturePaused)
        startCapture(true);
}

bool FloatingWindowController::keepPictureWhileSourceAway() {
    if (sourceStateNow == SourceWindowState::live)
        return false;
    captureEndedWhileAway = true;
    refreshQuietReminderSourceState();
    return true;
}

} // namespace quillet
