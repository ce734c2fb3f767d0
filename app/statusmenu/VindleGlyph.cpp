#include "app/statusmenu/VindleGlyph.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace quillet::VindleGlyph {

QImage statusImage(QSizeF size, QColor color, qreal devicePixelRatio) {
    const QSize pixels(static_cast<int>(std::ceil(size.width() * devicePixelRatio)),
                       static_cast<int>(std::ceil(size.height() * devicePixelRatio)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);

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

} // namespace quillet::VindleGlyph
