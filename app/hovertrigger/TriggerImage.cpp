/*
 * Paints the pin button's picture at any size and scale. triggerStyleColours picks a scheme's five
 * colours, triggerImage lays gradients into a rounded tile and outlines it, and markLayer draws
 * the mark on a separate transparent layer that triggerImage then draws over the tile.
 */
#include "app/hovertrigger/TriggerImage.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace quillet {

namespace {

QColor rgb(double r, double g, double b) {
    return QColor::fromRgbF(float(r), float(g), float(b));
}

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(float(alpha));
    return colour;
}

// The application's mark filling `area`: a window with a mini window pinned over its top-right
// corner, as one silhouette in `ink` with its lines cut out of it, so the tile shows through
// them.
QImage markLayer(QSize pixels, qreal devicePixelRatio, const QRectF& area, QColor ink,
                 qreal lineWidth) {
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(devicePixelRatio);
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);

    const qreal w = area.width();
    const qreal h = area.height();
    const QRectF window(area.left(), area.top() + 0.18 * h, 0.78 * w, 0.82 * h);
    const QRectF mini(area.left() + 0.5 * w, area.top(), 0.5 * w, 0.5 * h);
    // Winding fill makes the overlapping window and mini window one shape, so the fill has no seam
    // where they meet.
    QPainterPath silhouette;
    silhouette.setFillRule(Qt::WindingFill);
    silhouette.addRoundedRect(window, 0.12 * h, 0.12 * h);
    silhouette.addRoundedRect(mini, 0.1 * h, 0.1 * h);
    painter.fillPath(silhouette, ink);

    // Clear mode erases wherever the pen covers, whatever its colour. This is why the mark gets
    // its own layer: on the tile itself the lines would cut through to nothing, not to the tile.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setPen(QPen(Qt::black, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // The big window's title bar, up to the mini window.
    const qreal titleY = window.top() + 0.2 * window.height();
    // The line stops one line width short of the mini window, so its round cap does not run into
    // the mini window's outline.
    painter.drawLine(QPointF(window.left() + 0.1 * window.width(), titleY),
                     QPointF(mini.left() - lineWidth, titleY));
    // The mini window stands apart from the window it is pinned over...
    painter.drawRoundedRect(mini, 0.1 * h, 0.1 * h);
    // ...and shows a picture of its own.
    const qreal pictureY = mini.top() + 0.45 * mini.height();
    painter.drawLine(QPointF(mini.left() + 0.25 * mini.width(), pictureY),
                     QPointF(mini.right() - 0.25 * mini.width(), pictureY));
    painter.end();
    return layer;
}

} // namespace

TriggerStyleColours triggerStyleColours(TriggerStyle style) {
    // A sage value breaks out of the switch to the final return, as would any value no case names.
    switch (style) {
    case TriggerStyle::sage:
        break;
    case TriggerStyle::amber:
        return {rgb(0.81, 0.53, 0.27), rgb(0.94, 0.69, 0.44), rgb(0.97, 0.77, 0.22),
                rgb(0.96, 0.70, 0.18), rgb(0.35, 0.21, 0.09)};
    case TriggerStyle::rose:
        return {rgb(0.84, 0.59, 0.64), rgb(0.84, 0.56, 0.49), rgb(0.72, 0.48, 0.67),
                rgb(0.74, 0.51, 0.66), rgb(0.32, 0.18, 0.29)};
    }
    return {rgb(0.77, 0.82, 0.60), rgb(0.60, 0.71, 0.68), rgb(0.66, 0.71, 0.49),
            rgb(0.77, 0.72, 0.71), rgb(0.16, 0.24, 0.21)};
}

QImage VindleGlyph::triggerImage(QSizeF size, TriggerStyle style, qreal devicePixelRatio) {
    // Device pixels are rounded up so the image never falls short of the size; 51.2 points at
    // ratio 1.5 give 76.8, so 77 pixels.
    const QSize pixels(int(std::ceil(size.width() * devicePixelRatio)),
                       int(std::ceil(size.height() * devicePixelRatio)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    // The image is filled before this test, so an empty size still returns a transparent image.
    if (size.isEmpty())
        return image;
    const TriggerStyleColours colours = triggerStyleColours(style);
    const QRectF r(QPointF(0, 0), size);
    // The tile sits one point inside the image, so its one-pixel outline is not cut off at the
    // edges. TriggerPanel::applyShape cuts the window along the same inset and 0.21 radius.
    const QRectF inner = r.adjusted(1, 1, -1, -1);
    const qreal radius = 0.21 * std::min(inner.width(), inner.height());
    QPainterPath tile;
    tile.addRoundedRect(inner, radius, radius);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Every gradient fill covers the whole rect, but the clip keeps it inside the rounded tile.
    painter.setClipPath(tile);
    // The tint runs from the top-left corner to the bottom-right one.
    QLinearGradient base(r.topLeft(), r.bottomRight());
    base.setColorAt(0, colours.bottomLeft);
    base.setColorAt(1, colours.bottomRight);
    painter.fillRect(r, base);
    QRadialGradient topLeftGlow(r.topLeft(), 0.82 * r.width());
    topLeftGlow.setColorAt(0, colours.topLeft);
    topLeftGlow.setColorAt(1, withAlpha(colours.topLeft, 0));
    painter.fillRect(r, topLeftGlow);
    QRadialGradient topRightGlow(r.topRight(), 0.78 * r.width());
    topRightGlow.setColorAt(0, colours.topRight);
    topRightGlow.setColorAt(1, withAlpha(colours.topRight, 0));
    painter.fillRect(r, topRightGlow);
    QLinearGradient highlight(r.topLeft(), r.bottomRight());
    highlight.setColorAt(0, withAlpha(Qt::white, 0.27));
    highlight.setColorAt(1, withAlpha(Qt::white, 0.03));
    painter.fillRect(r, highlight);
    // Clipping ends before the outline is stroked, so the stroke's outer half is not cut away.
    painter.setClipping(false);
    painter.setPen(QPen(withAlpha(Qt::white, 0.47), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tile);

    const QRectF markArea(r.left() + 0.125 * r.width(), r.top() + 0.11 * r.height(),
                          0.75 * r.width(), 0.78 * r.height());
    // The mark's lines scale with height but never go below 1.2 points. A height of 51.2 gives
    // 2.3; a height of 20 would give 0.9, so 1.2 is used.
    const qreal lineWidth = std::max(0.045 * r.height(), 1.2);
    painter.drawImage(QPointF(0, 0),
                      markLayer(pixels, devicePixelRatio, markArea, colours.ink, lineWidth));
    painter.end();
    return image;
}

} // namespace quillet
