/*
 * Tracks one shown preview at a time; didShow replaces any earlier one and clears the hide stamp.
 */
#include "core/preview/PreviewHoverSession.h"

namespace quillet {

double PreviewHoverSession::delay(double now, double initialDelay) const {
    if (active)
        return 0;
    // A hide stamped later than `now` grants no grace.
    if (dismissed && *dismissed <= now && now - *dismissed <= switchGrace)
        return 0;
    return initialDelay;
}

void PreviewHoverSession::didShow(const PreviewIdentity& id) {
    active = id;
    dismissed.reset();
}

void PreviewHoverSession::didHide(const PreviewIdentity& id, double now) {
    // A hide from a preview that didShow already replaced is ignored, so it cannot start a grace.
    if (active != id)
        return;
    active.reset();
    dismissed = now;
}

} // namespace quillet
