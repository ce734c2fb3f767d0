// The sizes a mini window takes: at creation, when the user picks a scale, when the source
// changes shape, and while the user drags a corner. Every size keeps the source's aspect
// ratio, clamped to 1:10 .. 10:1. All rectangles are in screen space (bottom-left origin,
// y up), so "keep the top-left corner" keeps minX and maxY.
#pragma once

#include "core/geometry/Rect.h"
#include "core/geometry/Size.h"

#include <optional>

namespace quillet::MiniWindowSizing {

// The width that counts as scale 1x: scale = panel width / 320.
inline constexpr double baseWidth = 320;
inline constexpr double minimumWidth = 160;
// Upper bound of a resize when there is no screen to bound it.
inline constexpr double maximumWidth = 1280;
inline constexpr double minimumHeight = 60;
// Kept free of the visible frame's width and height by a new mini window.
inline constexpr double initialScreenMargin = 48;
// Kept free of the visible frame's width and height by a resize.
inline constexpr double resizeScreenMargin = 40;

// Width / height of the captured content, clamped; a height below one point counts as one.
double contentAspectRatio(Size sourceSize);

// The content size of a new mini window: the default width, made smaller where the visible
// frame (less 48 each way) could not hold it. There is no lower bound here. A visible frame
// no larger than the margin bounds nothing.
Size initialSize(Size sourceSize, double defaultWidth, const std::optional<Rect>& visibleFrame);

// The smallest size the user can drag the panel to: 160 wide, and at least 60 high.
Size minimumSize(double aspectRatio);

// The width of a resize to `requestedWidth`: at least 160, and within the visible frame less
// 40 each way; without a screen (or with a visible frame no larger than the margin), at most
// 1280.
double resizedWidth(double requestedWidth, double aspectRatio,
                    const std::optional<Rect>& visibleFrame);

// `current` resized to `requestedWidth` (see resizedWidth), its top-left corner kept.
Rect resizedFrame(const Rect& current, double requestedWidth, double aspectRatio,
                  const std::optional<Rect>& visibleFrame);

// `current` reshaped for a source whose aspect ratio changed: never wider than it was, nor
// wider than the visible frame less 40 allows, nor narrower than 160; top-left corner kept.
// Without a screen the width stays.
Rect frameForAspectRatioChange(const Rect& current, double newAspectRatio,
                               const std::optional<Rect>& visibleFrame);

// The corner of the panel the user drags; the opposite corner stays where it is.
enum class ResizeCorner { topLeft, topRight, bottomLeft, bottomRight };

// The frame while the user drags `corner` of `start` by (dx, dy) in screen space: the larger
// of the widths the two pointer components ask for, never below minimumSize, shape kept.
Rect draggedFrame(const Rect& start, ResizeCorner corner, double dx, double dy, double aspectRatio);

} // namespace quillet::MiniWindowSizing
