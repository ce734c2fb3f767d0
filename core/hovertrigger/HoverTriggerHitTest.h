// Which window's corner the pointer is in, if any: the first window under the pointer, front
// to back, that is not ours, not looked through, eligible, large enough and entered at its
// top-right corner. There is no fallback to windows further back.
#pragma once

#include "core/geometry/Point.h"
#include "core/geometry/Rect.h"
#include "core/geometry/Size.h"
#include "core/hovertrigger/HoverTriggerWindow.h"

#include <cstdint>
#include <optional>
#include <span>

namespace quillet::HoverTriggerHitTest {

// The corner area at the top-right of the client area. The expanded area holds the whole
// button (76.8 x 51.2, 10 points in from the corner) with a margin.
inline constexpr Size cornerSize = {80, 48};
inline constexpr Size expandedCornerSize = {97, 70};
// A window whose edges are all within this distance of a display's covers it.
inline constexpr double displayCoverTolerance = 1.0;

// `windows` front to back; `ignoring` is looked through (the pin button itself);
// `displayBounds` are every display's bounds in the same space as the windows.
std::optional<HoverTriggerWindow> candidate(Point point,
                                            std::span<const HoverTriggerWindow> windows,
                                            std::int64_t ownPID,
                                            std::optional<std::uint32_t> ignoring, bool expanded,
                                            std::span<const Rect> displayBounds);

} // namespace quillet::HoverTriggerHitTest
