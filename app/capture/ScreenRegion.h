// What a region pin captures: a rectangle of a display, remembered with the window it was
// drawn on (when there was one) and its place in that window's frame.
//
// It lives with the application rather than the core because it carries a window record, a
// type of the platform layer.
#pragma once

#include "core/geometry/Rect.h"
#include "platform/Identifiers.h"
#include "platform/WindowServer.h"

#include <optional>

namespace quillet {

struct ScreenRegion {
    // The display the rectangle was drawn on.
    DisplayId displayID = 0;
    // The region in window-server space.
    Rect rect = {};
    // The window the region was cut from; none for a plain region of a display.
    std::optional<WindowRecord> sourceWindow = {};
    // The region as fractions (0..1) of the source window's frame, from its top-left corner:
    // x = (rect.minX - frame.minX) / frame width, width = rect width / frame width, and the
    // same for y and height.
    std::optional<Rect> relativeRect = {};

    friend bool operator==(const ScreenRegion&, const ScreenRegion&) = default;
};

} // namespace quillet
