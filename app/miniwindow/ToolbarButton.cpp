/*
 * Paints a fixed-size toolbar icon button: a translucent rounded backdrop while hovered or pressed
 * (brighter when pressed) and a white stroked glyph, either a cross or a box with an arrow, around
 * the button's centre.
 */
#include "app/miniwindow/ToolbarButton.h"

#include <QPainter>
#include <QPainterPath>

namespace quillet {

ToolbarButton::ToolbarButton(Glyph glyph, QWidget* parent) : QAbstractButton(parent), kind(glyph) {
    setFixedSize(width, height);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
}

void ToolbarButton::enterEvent(QEnterEvent* event) {
    // paintEvent reads this flag; update() repaints so the backdrop appears as soon as the pointer
    // enters.
    hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ToolbarButton::leaveEvent(QEvent* event) {
    hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ToolbarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hovered || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, isDown() ? 80 : 48));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
    }
    QPen pen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF c = QRectF(rect()).center();
    if (kind == Glyph::close) {
        // The cross is 8 by 8 points, 4 each way from the centre.
        const double r = 4;
        painter.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
        painter.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
        return;
    }
    // A rounded box open at its top-right corner, with an arrow leaving through it.
    const double s = 5.5;
    // The path runs from the top's midpoint round the left, bottom and right sides to the right
    // side's midpoint, so the box's top-right quarter stays open.
    QPainterPath box;
    box.moveTo(c + QPointF(0, -s));
    box.lineTo(c + QPointF(-s + 2, -s));
    box.quadTo(c + QPointF(-s, -s), c + QPointF(-s, -s + 2));
    box.lineTo(c + QPointF(-s, s - 2));
    box.quadTo(c + QPointF(-s, s), c + QPointF(-s + 2, s));
    box.lineTo(c + QPointF(s - 2, s));
    box.quadTo(c + QPointF(s, s), c + QPointF(s, s - 2));
    box.lineTo(c + QPointF(s, 0));
    painter.drawPath(box);
    // The arrow runs from near the centre to a tip one point past the open corner; two 4-point
    // strokes from the tip, one left and one down, make its head.
    const QPointF tip = c + QPointF(s + 1, -s - 1);
    painter.drawLine(c + QPointF(-0.5, 0.5), tip);
    painter.drawLine(tip, tip + QPointF(-4, 0));
    painter.drawLine(tip, tip + QPointF(0, 4));
}

} // namespace quillet
