// The part of a captured image that a window region shows: the region is kept as fractions
// (0..1) of the source window's width and height, measured from its top-left corner.
#pragma once

#include "core/geometry/Rect.h"
#include "core/geometry/Size.h"

#include <optional>

namespace quillet {

// The crop in the image's pixels (top-left origin): the fractions scaled to `imageSize`,
// widened to whole pixels and clipped to the image. Nothing when no pixel is left, which
// means the frame has nothing to show.
std::optional<Rect> relativeCropRect(Size imageSize, const Rect& relative);

} // namespace quillet
