// The outline of what an overlay draws, as the rectangles the platform's input and visible
// areas take: window coordinates in device pixels.
#pragma once

#include "core/geometry/Rect.h"

#include <QPainterPath>
#include <QRegion>

#include <vector>

namespace quillet::OverlayShape {

// The pixels `path` (window coordinates in points, odd-even filled) covers at the given
// device pixel ratio.
QRegion region(const QPainterPath& path, qreal devicePixelRatio);
std::vector<Rect> rects(const QRegion& region);

} // namespace quillet::OverlayShape
