/*
 * Places every mini window and waiting pin in turn against a growing list of frames already taken,
 * and cycles or sets the placement preference. The static members touch only the preferences; the
 * observer turns each preference change into a full arrangement.
 */
#include "app/arrangement/PanelArrangement.h"

#include "app/registry/MiniWindowRegistry.h"
#include "core/preferences/PreferenceNotifications.h"
#include "core/preferences/VindlePreferences.h"

#include <vector>

namespace quillet {

PanelArrangement::PanelArrangement(MiniWindowRegistry& registry) : registry(registry) {}

PanelArrangement::~PanelArrangement() = default;

void PanelArrangement::arrangeAllPanels() {
    std::vector<Rect> occupied;
    for (FloatingWindowController* controller : registry.all()) {
        // Each panel is placed against the frames of all earlier ones and then adds its own, so
        // the registry's order decides who gets the first spot.
        controller->place(occupied);
        occupied.push_back(controller->panelFrame());
    }
    // A pin that waits for its window keeps its place in the line.
    for (const auto& [identity, waiting] : registry.waitingPins()) {
        waiting->place(occupied);
        occupied.push_back(waiting->panelFrame());
    }
}

void PanelArrangement::changePlacement(const std::string& token) {
    (void)VindlePreferences::setMiniWindowPlacement(token);
}

void PanelArrangement::cyclePlacement() {
    const auto& tokens = VindlePreferences::placementDirections;
    const std::string current = VindlePreferences::miniWindowPlacement();
    // Stays 0 when the stored value matches no token, so an unknown value moves to tokens[1]. From
    // the last index, 3 of 4, (3 + 1) % 4 wraps to 0.
    std::size_t index = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (tokens[i] == current)
            index = i;
    (void)VindlePreferences::setMiniWindowPlacement(tokens[(index + 1) % tokens.size()]);
}

void PanelArrangement::observePlacementChanges() {
    // Removed again before this object goes.
    placementObserver = NotificationCenter::defaultCenter().addObserver(
        PreferenceNotification::miniWindowPlacementDidChange, [this] { arrangeAllPanels(); });
}

void PanelArrangement::stopObserving() {
    // Resetting the observation ends the callback that captures this.
    placementObserver.reset();
}

} // namespace quillet
