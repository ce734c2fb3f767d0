/*
 * Paints a toolbar pill whose width follows its text plus padding on both sides and whose height
 * is fixed; its fill brightens while pressed.
 */
#include "app/miniwindow/PillButton.h"

#include <QPainter>

namespace quillet {

namespace {

constexpr int horizontalPadding = 8;

} // namespace

PillButton::PillButton(QWidget* parent) : QAbstractButton(parent) {
    QFont pillFont = font();
    pillFont.setPixelSize(11);
    pillFont.setWeight(QFont::DemiBold);
    setFont(pillFont);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setFixedHeight(height);
}

QSize PillButton::sizeHint() const {
    // A text 30 pixels wide gives a pill 46 wide: 30 plus 8 of padding on each side.
    return {fontMetrics().horizontalAdvance(text()) + 2 * horizontalPadding, height};
}

void PillButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, isDown() ? 80 : 48));
    // A radius of half the height makes both ends full semicircles.
    const double radius = height / 2.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace quillet
