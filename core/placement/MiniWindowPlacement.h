// Where a mini window goes: which screen it belongs to, and which free spot of that screen
// it takes among the other mini windows, following the placement direction. Screen space
// throughout (bottom-left origin, y up), so "top" candidates have the largest y; source
// rectangles come in window-server space and are converted with P.
#pragma once

#include "core/geometry/Point.h"
#include "core/geometry/Rect.h"
#include "core/geometry/Size.h"

#include <optional>
#include <string_view>
#include <vector>

namespace quillet::MiniWindowPlacement {

// The placement area is the visible frame inset by this much on every side.
inline constexpr double inset = 24;
// Kept between a new mini window and the others.
inline constexpr double gap = 14;
// Step of the fallback position when no free spot is left.
inline constexpr double cascadeStep = 28;

enum class Direction { top, bottom, left, right };

// The stored token ("上", "下", "左", "右"); anything else is right, the default.
Direction directionFromToken(std::string_view token);

// The origin for a panel of `panelSize` on the screen with `visibleFrame`. Rows ("上", "下")
// are filled before columns move, columns ("左", "右") before rows; the first candidate
// inside the area that overlaps no other mini window on this screen wins. When none fits,
// a cascade from the direction's corner, offset by the number of others on the screen.
Point placedOrigin(const Rect& visibleFrame, Size panelSize, const std::vector<Rect>& avoiding,
                   Direction direction);

// The index, in list order, of the first screen frame that holds the centre of
// `sourceRect` (window-server space; P converts it); nothing when none does.
std::optional<std::size_t> screenIndexHolding(const std::vector<Rect>& screenFrames,
                                              const Rect& sourceRect, double primaryMaxY);

// The index of the screen a panel is on: the one its frame (screen space) overlaps most,
// the first of equals; nothing when it overlaps none.
std::optional<std::size_t> screenIndexOverlapping(const std::vector<Rect>& screenFrames,
                                                  const Rect& panelFrame);

} // namespace quillet::MiniWindowPlacement
