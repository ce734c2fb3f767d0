/*
 * Renders one update symbol into a square, transparent image `side` points wide at the given pixel
 * ratio. All geometry is written as fractions of the side, and the image's device pixel ratio maps
 * those points onto the larger pixel buffer. The download and information circles take palette
 * colours and so follow the theme. The check and the warning use fixed green and orange.
 */
#include "app/update/UpdateSymbolImage.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quillet {

namespace {

const QColor green(52, 199, 89);
const QColor orange(255, 149, 0);

void drawCircle(QPainter& painter, const QRectF& box, const QColor& colour) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(box);
}

QPen whiteStroke(qreal width) {
    return QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

QImage updateSymbolImage(UpdateSymbol symbol, int side, const QPalette& palette,
                         qreal devicePixelRatio) {
    // Pixels are rounded up: side 64 at ratio 1.5 gives 96, and side 30 at 1.25 gives 37.5, so 38.
    const int pixels = static_cast<int>(std::ceil(side * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    // A new QImage's pixels are undefined, so it is cleared first; for UpdateSymbol::none this
    // blank image is the result.
    image.fill(Qt::transparent);
    if (symbol == UpdateSymbol::none)
        return image;

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = side;
    // A 6% inset on every side: at side 64 the box spans 3.84 to 60.16.
    const QRectF box(s * 0.06, s * 0.06, s * 0.88, s * 0.88);
    const QPointF c = box.center();
    switch (symbol) {
    case UpdateSymbol::download: {
        drawCircle(painter, box, palette.color(QPalette::Highlight));
        painter.setPen(whiteStroke(s * 0.08));
        painter.drawLine(QPointF(c.x(), c.y() - s * 0.24), QPointF(c.x(), c.y() + s * 0.2));
        QPainterPath head;
        head.moveTo(c.x() - s * 0.17, c.y() + s * 0.03);
        head.lineTo(c.x(), c.y() + s * 0.2);
        head.lineTo(c.x() + s * 0.17, c.y() + s * 0.03);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(head);
        break;
    }
    case UpdateSymbol::upToDate: {
        drawCircle(painter, box, green);
        QPainterPath check;
        check.moveTo(c.x() - s * 0.2, c.y() + s * 0.01);
        check.lineTo(c.x() - s * 0.06, c.y() + s * 0.15);
        check.lineTo(c.x() + s * 0.21, c.y() - s * 0.14);
        painter.setPen(whiteStroke(s * 0.09));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
        break;
    }
    case UpdateSymbol::warning: {
        QPainterPath triangle;
        // The apex sits just below the box top and the base 6% above its bottom. The round-joined
        // orange stroke rounds the corners.
        triangle.moveTo(c.x(), box.top() + s * 0.02);
        triangle.lineTo(box.right(), box.bottom() - s * 0.06);
        triangle.lineTo(box.left(), box.bottom() - s * 0.06);
        triangle.closeSubpath();
        painter.setPen(QPen(orange, s * 0.06, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(orange);
        painter.drawPath(triangle);
        painter.setPen(whiteStroke(s * 0.09));
        painter.drawLine(QPointF(c.x(), c.y() - s * 0.12), QPointF(c.x(), c.y() + s * 0.12));
        // A point drawn with the round-capped 9% pen shows as a dot under the bar.
        painter.drawPoint(QPointF(c.x(), c.y() + s * 0.27));
        break;
    }
    case UpdateSymbol::information: {
        drawCircle(painter, box, palette.color(QPalette::PlaceholderText));
        painter.setPen(whiteStroke(s * 0.09));
        painter.drawLine(QPointF(c.x(), c.y() - s * 0.04), QPointF(c.x(), c.y() + s * 0.22));
        painter.drawPoint(QPointF(c.x(), c.y() - s * 0.2));
        break;
    }
    case UpdateSymbol::none:
        break;
    }
    painter.end();
    return image;
}

} // namespace quillet
