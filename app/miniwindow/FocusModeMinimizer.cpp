/*
 * Carries out the delayed minimise and its undoing. schedule replaces any pending task; when that
 * task fires it checks visibility and the preference again and records whether the minimise
 * worked. restore activates the source only when that record is set.
 */
#include "app/miniwindow/FocusModeMinimizer.h"

#include "app/activation/WindowActivator.h"
#include "app/miniwindow/DelayedTask.h"
#include "core/preferences/VindlePreferences.h"

#include <utility>

namespace quillet {

FocusModeMinimizer::FocusModeMinimizer(WindowActivator& activator,
                                       std::optional<WindowRecord> source,
                                       std::function<bool()> miniWindowVisible)
    : activator(activator), source(std::move(source)),
      miniWindowVisible(std::move(miniWindowVisible)) {}

FocusModeMinimizer::~FocusModeMinimizer() = default;

void FocusModeMinimizer::schedule() {
    if (!VindlePreferences::focusModeEnabled() || !source)
        return;
    // Assigning drops any earlier task, just as cancel does, so a second call restarts the delay.
    pending = std::make_unique<DelayedTask>(delay, [this] {
        pending.reset();
        if (!miniWindowVisible() || !VindlePreferences::focusModeEnabled())
            return;
        minimized = activator.minimize(*source);
    });
}

void FocusModeMinimizer::cancel() {
    pending.reset();
}

bool FocusModeMinimizer::isPending() const {
    return pending && pending->isPending();
}

void FocusModeMinimizer::restore() {
    if (minimized && source)
        activator.activate(*source);
    // Cleared even if activation fails.
    minimized = false;
}

} // namespace quillet
