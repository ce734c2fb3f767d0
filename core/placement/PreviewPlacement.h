// Where the enlarged preview of a mini window goes: the mini window's shape, `scale` times its
// size unless that would exceed 82 % of the visible frame either way, centred on the visible
// frame wherever the mini window sits. Screen space. A click on a mini window also puts the
// source window there when no preview exists yet.
#pragma once

#include "core/geometry/Rect.h"
#include "core/geometry/Size.h"

namespace quillet::PreviewPlacement {

// The share of the visible frame's width and height the preview may use.
inline constexpr double maximumScreenShare = 0.82;

Rect previewFrame(Size miniWindowSize, const Rect& visibleFrame, double scale);

} // namespace quillet::PreviewPlacement
