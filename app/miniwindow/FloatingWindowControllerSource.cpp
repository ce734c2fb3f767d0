// What the mini window does to its source window: closing when it is gone, focus mode, and
// bringing it back.
#include "app/miniwindow/FloatingWindowController.h"

#include "app/miniwindow/FocusModeMinimizer.h"
#include "app/miniwindow/MiniWindowPanel.h"
#include "app/miniwindow/MiniWindowView.h"
#include "app/preview/PreviewWindowController.h"
#include "core/placement/MiniWindowPlacement.h"
#include "core/placement/PreviewPlacement.h"
#include "core/preferences/VindlePreferences.h"

namespace quillet {

// Returns true only when the follower reports the source gone, after closing the mini window for
// it; on false nothing has changed.
bool FloatingWindowController::closeIfSourceGone() {
    if (!follower->sourceIsGone())
        return false;
    closeForGoneSource();
    return true;
}

// Clearing the record first means sourceWasMinimizedByFocusMode reads false from here on.
void FloatingWindowController::closeForGoneSource() {
    // Nothing is left to restore.
    focusMode->forgetMinimize();
    close();
}

bool FloatingWindowController::sourceWasMinimizedByFocusMode() const {
    return focusMode->sourceWasMinimized();
}

bool FloatingWindowController::hasPendingFocusMinimize() const {
    return focusMode->isPending();
}

void FloatingWindowController::applyFocusModeIfNeeded() {
    if (!closed)
        focusMode->schedule();
}

// Cancelling before activating keeps a scheduled minimise from firing on the window just brought
// forward. The minimise record is cleared only if activation succeeds; after a failure focus mode
// still counts the source as minimised.
bool FloatingWindowController::openOriginal() {
    const auto& source = sourceWindow();
    if (!source)
        return false;
    focusMode->cancel();
    if (!activator.activate(*source))
        return false;
    focusMode->forgetMinimize();
    return true;
}

// Empty when the panel has no screen; otherwise placed from the panel's size, the screen's visible
// area and the effective preview scale.
std::optional<Rect> FloatingWindowController::previewTargetFrame() const {
    const auto screen = panelScreen();
    if (!screen)
        return std::nullopt;
    return PreviewPlacement::previewFrame(panelFrame().size(), screen->visibleFrame,
                                          VindlePreferences::effectivePreviewScale());
}

void FloatingWindowController::restoreOriginalToPreview(bool closeMiniWindow) {
    const auto& source = sourceWindow();
    if (closed || !source)
        return;
    focusMode->cancel();
    // Once a preview exists its place is used, even while it is hidden.
    const auto place =
        previewController ? std::optional(previewController->frame()) : previewTargetFrame();
    // On a failed activation everything stays as it was, preview and mini window included; only
    // the scheduled minimise has been cancelled.
    if (!activator.activate(*source, place))
        return;
    focusMode->forgetMinimize();
    cancelPendingPreviewTransitions();
    previewHover.clearHovering();
    miniWindowView->setToolbarVisible(false);
    hidePreview();
    if (closeMiniWindow)
        close();
}

} // namespace quillet
