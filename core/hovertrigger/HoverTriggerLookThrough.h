// How each kind of X11 window in front of the pointer counts when the hit test looks for the
// window whose corner the pointer is in: whether it hides what lies behind it, and whether it
// is an application window (the only kind offered the button when its eligibility is unknown).
#pragma once

#include "core/hovertrigger/HoverTriggerWindow.h"

namespace quillet {

enum class HoverTriggerCoverage {
    // The pointer is on this window; nothing behind it is considered.
    blocks,
    // Looked through when it covers a whole display (edges within a point), else it blocks.
    lookedThroughWhenCoveringADisplay,
    // Never counts, wherever it is.
    lookedThrough,
};

struct HoverTriggerWindowTraits {
    HoverTriggerWindowType type;
    bool isApplicationWindow;
    HoverTriggerCoverage coverage;
};

// Windows at or below this opacity show nothing and are looked through whatever their type.
inline constexpr double hoverTriggerTransparentAlpha = 0.01;

const HoverTriggerWindowTraits& hoverTriggerTraits(HoverTriggerWindowType type);
// The type's coverage, or `lookedThrough` for a fully transparent window.
HoverTriggerCoverage hoverTriggerCoverage(const HoverTriggerWindow& window);

} // namespace quillet
