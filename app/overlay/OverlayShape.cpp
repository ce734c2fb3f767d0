/*
 * Converts a painter path into the pixel region it covers at a given device pixel ratio, and a
 * region into plain rectangles. Scaling before polygon conversion makes the rounding happen in
 * device pixels, not points.
 */
#include "app/overlay/OverlayShape.h"

#include <QPolygon>
#include <QTransform>

namespace quillet::OverlayShape {

QRegion region(const QPainterPath& path, qreal devicePixelRatio) {
    const QPainterPath scaled = QTransform::fromScale(devicePixelRatio, devicePixelRatio).map(path);
    QRegion covered;
    // Nested outlines (a ring's two edges) cancel out where they overlap.
    for (const QPolygonF& polygon : scaled.toFillPolygons())
        covered = covered.xored(QRegion(polygon.toPolygon()));
    return covered;
}

std::vector<Rect> rects(const QRegion& region) {
    std::vector<Rect> out;
    // One Rect for each rectangle the region yields, in device pixels.
    for (const QRect& r : region)
        out.push_back({double(r.x()), double(r.y()), double(r.width()), double(r.height())});
    return out;
}

} // namespace quillet::OverlayShape
