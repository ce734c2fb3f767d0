// Images that Quillet draws in code instead of shipping them as files.
#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>

namespace quillet {

namespace VindleGlyph {

// The application's mark: a window with a smaller window pinned in its corner, drawn in
// `color` and fitted to 21 x 16 points in the middle of an image of `size` points. Tray
// hosts do not tint images, so the caller picks a colour that reads on the panel.
QImage statusImage(QSizeF size, QColor color, qreal devicePixelRatio = 1.0);

// A viewfinder: four corner brackets around a small ring, the pin symbol at the end of a
// window row in the status menu, drawn in `color` to fill an image of `size` points.
QImage viewfinderImage(QSizeF size, QColor color, qreal devicePixelRatio = 1.0);

// The sign of an available update at the start of its menu line: an upward arrow in white
// on an orange disc, filling an image of `side` points.
QImage updateBadgeImage(qreal side, qreal devicePixelRatio = 1.0);

// The update dot, painted into the status icon itself (tray hosts take no child widgets):
// a 7-point orange dot with a light rim, 1 point in from the top right corner of `icon`.
void paintUpdateDot(QImage& icon);

// The orange of the update signs.
inline const QColor updateOrange{255, 149, 0};

} // namespace VindleGlyph

} // namespace quillet
