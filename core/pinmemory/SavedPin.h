// A pin as it is remembered from one session to the next: what it showed and how its mini
// window stood. Never any picture of a window: only what is needed to find the source again.
#pragma once

#include "core/geometry/Rect.h"
#include "core/pinmemory/PinIdentityRule.h"

#include <optional>
#include <string>
#include <variant>

namespace quillet {

// The mini window: its frame in screen space (bottom-left origin, y up), its scale (width /
// the 1x width), frames per second and opacity, as its toolbar had them.
struct SavedMiniWindow {
    Rect frame = {};
    double scale = 1;
    int frameRate = 30;
    double opacity = 1;

    friend bool operator==(const SavedMiniWindow&, const SavedMiniWindow&) = default;
};

// A pin of a window, or of a region cut from one.
struct SavedWindowSource {
    PinIdentityRule rule = {};
    // A region pin's region as fractions (0..1) of the window's frame, from its top-left
    // corner (see core/geometry/RelativeCrop.h); nothing for a pin of the whole window.
    std::optional<Rect> crop = {};

    friend bool operator==(const SavedWindowSource&, const SavedWindowSource&) = default;
};

// A pin of a rectangle of a display.
struct SavedDisplayRegion {
    // The screen's name (the output's, such as "HDMI-1"), which stays when screens are added
    // or reordered; the index in the screen list is the fallback when no screen has the name.
    std::string screenName = {};
    int screenIndex = 0;
    // In window-server space (top-left origin, y down), measured from the screen's top-left
    // corner, so the region follows its screen when the screens are laid out anew.
    Rect rect = {};

    friend bool operator==(const SavedDisplayRegion&, const SavedDisplayRegion&) = default;
};

struct SavedPin {
    std::variant<SavedWindowSource, SavedDisplayRegion> source = SavedWindowSource{};
    SavedMiniWindow miniWindow = {};

    friend bool operator==(const SavedPin&, const SavedPin&) = default;
};

} // namespace quillet
