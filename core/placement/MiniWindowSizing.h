// The sizes a mini window takes: at creation, when the user picks a scale, when the source
// changes shape, and while the user drags an edge or a corner. Every size keeps the source's aspect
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

// The part of the panel's border the user drags: an edge, or a corner where two meet. The
// opposite edge or corner stays where it is.
enum class ResizeHandle { top, bottom, left, right, topLeft, topRight, bottomLeft, bottomRight };

// The frame while the user drags `handle` of `start` by (dx, dy) in screen space, shape kept:
// a corner takes the larger of the widths the pointer's two components ask for; an edge
// follows its own component only, and the panel keeps its top edge while a side is dragged
// and its left edge while the top or the bottom is. Never below minimumSize.
Rect draggedFrame(const Rect& start, ResizeHandle handle, double dx, double dy, double aspectRatio);

} // namespace quillet::MiniWindowSizing
