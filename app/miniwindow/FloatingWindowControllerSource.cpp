// What the mini window does to its source window: noticing it is gone, focus mode's
// minimise, and bringing it back.
#include "app/miniwindow/FloatingWindowController.h"

#include "app/miniwindow/DelayedTask.h"
#include "app/miniwindow/MiniWindowPanel.h"
#include "app/miniwindow/MiniWindowView.h"
#include "core/placement/MiniWindowPlacement.h"
#include "core/placement/PreviewPlacement.h"
#include "core/preferences/VindlePreferences.h"

namespace quillet {

bool FloatingWindowController::closeIfSourceGone() {
    if (!follower->sourceIsGone())
        return false;
    closeForGoneSource();
    return true;
}

void FloatingWindowController::closeForGoneSource() {
    // Nothing is left to restore.
    minimizedByFocusMode = false;
    close();
}

bool FloatingWindowController::hasPendingFocusMinimize() const {
    return pendingFocusMinimize && pendingFocusMinimize->isPending();
}

void FloatingWindowController::cancelPendingFocusMinimize() {
    pendingFocusMinimize.reset();
}

void FloatingWindowController::applyFocusModeIfNeeded() {
    if (closed || !VindlePreferences::focusModeEnabled() || !sourceWindow())
        return;
    pendingFocusMinimize = std::make_unique<DelayedTask>(focusMinimizeDelay, [this] {
        pendingFocusMinimize.reset();
        if (!miniPanel->isVisible() || !VindlePreferences::focusModeEnabled())
            return;
        minimizedByFocusMode = activator.minimize(*sourceWindow());
    });
}

bool FloatingWindowController::openOriginal() {
    const auto& source = sourceWindow();
    if (!source)
        return false;
    cancelPendingFocusMinimize();
    if (!activator.activate(*source))
        return false;
    minimizedByFocusMode = false;
    return true;
}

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
    cancelPendingFocusMinimize();
    if (!activator.activate(*source, previewTargetFrame()))
        return;
    minimizedByFocusMode = false;
    miniWindowView->setToolbarVisible(false);
    if (closeMiniWindow)
        close();
}

} // namespace quillet
