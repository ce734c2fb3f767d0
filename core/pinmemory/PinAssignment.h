// Which open window each remembered pin goes back to. Every pin is matched against every
// candidate window with its identity rule; the strongest match wins, and between equally
// strong ones the most recently active window (the candidates come front to back, so the
// lower index). A window is pinned whole at most once: a candidate already pinned whole, or
// taken by an earlier whole-window pin, is not given to another. A region pin prefers a
// window no other pin took, and never takes a window for a region it already shows. A pin
// left without a window waits for one.
#pragma once

#include "core/geometry/Rect.h"
#include "core/pinmemory/PinIdentityRule.h"
#include "core/pinmemory/WindowIdentity.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace quillet {

struct PinRequest {
    PinIdentityRule rule = {};
    // The region's fractions of the window; nothing for a pin of the whole window.
    std::optional<Rect> crop = {};
};

struct PinCandidate {
    WindowIdentity identity = {};
    // A mini window shows this whole window already.
    bool pinnedWhole = false;
    // The regions of it that mini windows show already.
    std::vector<Rect> pinnedCrops = {};
};

// For each request, in its order, the index of the candidate it goes back to, or nothing.
std::vector<std::optional<std::size_t>> assignPins(std::span<const PinRequest> requests,
                                                   std::span<const PinCandidate> candidates);

} // namespace quillet
