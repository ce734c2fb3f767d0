#include "app/statusmenu/VindleGlyph.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace quillet::VindleGlyph {

namespace {

// A transparent image of `size` points at the given pixel density.
QImage blankImage(QSizeF size, qreal devicePixelRatio) {
    const QSize pixels(static_cast<int>(std::ceil(size.width() * devicePixelRatio)),
                       static_cast<int>(std::ceil(size.height() * devicePixelRatio)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

QImage statusImage(QSizeF size, QColor color, qreal devicePixelRatio) {
    QImage image = blankImage(size, devicePixelRatio);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // The mark sits in a 21 x 16 box centred in the image.
    const QPointF origin(size.width() / 2 - 10.5, size.height() / 2 - 8);
    const QRectF body(origin, QSizeF(21, 16));

    QPainterPath outline;
    outline.addRoundedRect(body, 3.5, 3.5);
    painter.fillPath(outline, color);

    // Inner strokes are cut out of the filled shape so the mark stays one colour.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    QPen cut(Qt::black, 1.15, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(cut);
    painter.setBrush(Qt::NoBrush);
    // Title bar of the big window.
    painter.drawLine(QPointF(body.left() + 2.5, body.top() + 4.2),
                     QPointF(body.right() - 2.5, body.top() + 4.2));
    // The pinned mini window in the lower right corner.
    const QRectF mini(body.right() - 10.0, body.bottom() - 8.0, 7.0, 5.2);
    painter.drawRoundedRect(mini, 1.2, 1.2);
    // Its live picture: a short line inside.
    painter.drawLine(QPointF(mini.left() + 2.0, mini.center().y()),
                     QPointF(mini.right() - 2.0, mini.center().y()));
    painter.end();
    return image;
}

QImage viewfinderImage(QSizeF size, QColor color, qreal devicePixelRatio) {
    QImage image = blankImage(size, devicePixelRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(size.width(), size.height());
    const qreal line = std::max(1.0, side * 0.09);
    painter.setPen(QPen(color, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);

    const QRectF frame = QRectF(QPointF(0, 0), size)
                             .adjusted(line, line, -line, -line)
                             .intersected(QRectF(QPointF(0, 0), size));
    const qreal arm = side * 0.3;
    // Each corner bracket as one polyline: along the edge, the corner, down the side.
    const QPointF corners[] = {frame.topLeft(), frame.topRight(), frame.bottomRight(),
                               frame.bottomLeft()};
    for (const QPointF& corner : corners) {
        const qreal dx = corner.x() < frame.center().x() ? arm : -arm;
        const qreal dy = corner.y() < frame.center().y() ? arm : -arm;
        const QPointF bracket[] = {corner + QPointF(dx, 0), corner, corner + QPointF(0, dy)};
        painter.drawPolyline(bracket, 3);
    }
    painter.drawEllipse(frame.center(), side * 0.14, side * 0.14);
    painter.end();
    return image;
}

QImage updateBadgeImage(qreal side, qreal devicePixelRatio) {
    QImage image = blankImage(QSizeF(side, side), devicePixelRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF disc = QRectF(0, 0, side, side).adjusted(1, 1, -1, -1);
    painter.setBrush(updateOrange);
    painter.drawEllipse(disc);

    // Qt's y grows downwards, so the arrow's tip is above the centre.
    const qreal w = disc.width();
    const QPointF c = disc.center();
    const QPointF arrow[] = {
        {c.x(), c.y() - 0.30 * w},
        {c.x() - 0.22 * w, c.y() - 0.02 * w},
        {c.x() - 0.09 * w, c.y() - 0.02 * w},
        {c.x() - 0.09 * w, c.y() + 0.28 * w},
        {c.x() + 0.09 * w, c.y() + 0.28 * w},
        {c.x() + 0.09 * w, c.y() - 0.02 * w},
        {c.x() + 0.22 * w, c.y() - 0.02 * w},
    };
    painter.setBrush(Qt::white);
    painter.drawPolygon(arrow, static_cast<int>(std::size(arrow)));
    painter.end();
    return image;
}

void paintUpdateDot(QImage& icon) {
    const QSizeF points = icon.deviceIndependentSize();
    const QRectF dot(points.width() - 1 - 7, 1, 7, 7);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.92f));
    painter.drawEllipse(dot.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setBrush(updateOrange);
    painter.drawEllipse(dot.adjusted(1.25, 1.25, -1.25, -1.25));
    painter.end();
}

} // namespace quillet::VindleGlyph
