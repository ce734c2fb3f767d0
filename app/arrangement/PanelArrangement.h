// Mini windows along one edge of their screen: placing all of them again in turn, each clear
// of those placed before it (window pins, then region pins, then pins waiting for their
// window), when asked and whenever the chosen edge changes; and the chosen edge itself, which
// lives in the preferences only. Main thread only.
#pragma once

#include "core/notifications/NotificationCenter.h"

#include <optional>
#include <string>

namespace quillet {

class MiniWindowRegistry;

class PanelArrangement {
public:
    explicit PanelArrangement(MiniWindowRegistry& registry);
    PanelArrangement(const PanelArrangement&) = delete;
    PanelArrangement& operator=(const PanelArrangement&) = delete;
    ~PanelArrangement();

    void arrangeAllPanels();
    // One of the four direction tokens; the store refuses anything else. Writing the edge
    // that is chosen already still arranges again.
    static void changePlacement(const std::string& token);
    // Top, bottom, left, right, and top again.
    static void cyclePlacement();

    // Arranges whenever the stored edge changes, until stopObserving().
    void observePlacementChanges();
    void stopObserving();

private:
    MiniWindowRegistry& registry;
    NotificationCenter::Observation placementObserver;
};

} // namespace quillet
