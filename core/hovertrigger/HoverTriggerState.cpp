/*
 * Moves the pin button's state on one tick at a time. update compares the reported target with the
 * stored one and restarts the dwell clock on a change. It shows the button after the dwell, then
 * fades it out and suppresses the window once the minimum show time has passed and the pointer is
 * not interacting.
 */
#include "core/hovertrigger/HoverTriggerState.h"

namespace quillet {

bool HoverTriggerState::requiresFreshHit(double time) const {
    if (shown)
        return true;
    if (!target || suppressed)
        return false;
    // Example: entered at 10.0, a tick at 10.6 has finished the dwell and needs a fresh hit.
    return time - enteredAt >= dwellDuration;
}

HoverTriggerState::Effect HoverTriggerState::update(std::optional<std::uint32_t> targetID,
                                                    double time, bool interacting) {
    if (!targetID) {
        reset();
        return Effect::hide;
    }
    // A change of window hides first, even when nothing was shown.
    if (targetID != target) {
        target = targetID;
        enteredAt = time;
        shown.reset();
        suppressed.reset();
        return Effect::hide;
    }
    // A suppressed target gives nothing more until the target changes or is lost.
    if (suppressed == target)
        return Effect::none;
    if (!shown) {
        if (time - enteredAt >= dwellDuration) {
            shown = time;
            return Effect::show;
        }
        return Effect::none;
    }
    // While the pointer interacts the button stays past two seconds; it fades on the first tick
    // after the interaction ends.
    if (time - *shown >= minimumShowDuration && !interacting) {
        suppressed = target;
        shown.reset();
        return Effect::fadeOut;
    }
    return Effect::none;
}

void HoverTriggerState::dismissCurrentTarget() {
    suppressed = target;
    shown.reset();
}

} // namespace quillet
