/*
 * Keeps one mini window's hover flags and Escape suppression: hoverChanged and reconcile update
 * the flags from view events and from polling, and nextStep turns them, with the session's delay,
 * into the preview's next action without changing state.
 */
#include "core/preview/PreviewHoverState.h"

#include "core/preview/PreviewHoverSession.h"

namespace quillet {

void PreviewHoverState::hoverChanged(PreviewHoverSurface surface, bool hovering) {
    // The other surface is read before this one's flag is set, so leaving ends the suppression
    // only when neither surface is hovered.
    const bool other = surface == PreviewHoverSurface::miniWindow ? preview : miniWindow;
    if (!hovering && !other)
        dismissedByEscape = false;
    bool& flag = surface == PreviewHoverSurface::miniWindow ? miniWindow : preview;
    // While suppressed, entering leaves the flag false.
    flag = hovering && !dismissedByEscape;
}

bool PreviewHoverState::reconcile(bool inMiniWindow, bool inPreview) {
    if (dismissedByEscape) {
        if (inMiniWindow || inPreview) {
            clearHovering();
            return false;
        }
        dismissedByEscape = false;
    }
    // Unchanged flags report false, so the caller neither redoes the toolbar nor takes another
    // step.
    if (inMiniWindow == miniWindow && inPreview == preview)
        return false;
    miniWindow = inMiniWindow;
    preview = inPreview;
    return true;
}

void PreviewHoverState::dismissByEscape() {
    dismissedByEscape = true;
    clearHovering();
}

void PreviewHoverState::clearHovering() {
    miniWindow = false;
    preview = false;
}

PreviewVisibilityStep PreviewHoverState::nextStep(bool previewOnHoverEnabled, bool previewVisible,
                                                  double delay) const {
    using Action = PreviewVisibilityStep::Action;
    if (!previewOnHoverEnabled)
        return {Action::hideNow};
    if (!isHovering())
        return {Action::hideLater, PreviewHoverSession::hideDelay};
    if (previewVisible)
        return {Action::keep};
    // Written so that NaN counts as no delay.
    if (!(delay > 0))
        return {Action::show, 0, false};
    return {Action::show, delay, true};
}

} // namespace quillet
