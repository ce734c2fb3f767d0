/*
 * Shows the pin button's picture inside a larger translucent widget. It scales the picture about
 * its centre by the pulse and by the press, and draws an optional shadow. It forwards onPress and
 * onClick only for left-button presses and releases on the button's own area. The picture is
 * rebuilt on each applyAppearance, pulse, and palette or style change.
 */
#include "app/hovertrigger/TriggerView.h"

#include "app/hovertrigger/TriggerImage.h"
#include "core/preferences/VindlePreferences.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace quillet {

namespace {

constexpr qreal pressedScale = 0.9;
constexpr qreal pulseStartScale = 0.82;
constexpr int pulseMilliseconds = 180;

} // namespace

TriggerView::TriggerView(QRectF buttonArea, QWidget* parent) : QWidget(parent), button(buttonArea) {
    setAttribute(Qt::WA_TranslucentBackground);
    pulseAnimation.setStartValue(pulseStartScale);
    pulseAnimation.setEndValue(1.0);
    pulseAnimation.setDuration(pulseMilliseconds);
    pulseAnimation.setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step stores the scale and repaints; paintEvent reads it through currentScale.
    connect(&pulseAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        pulseScale = v.toReal();
        update();
    });
    applyAppearance();
}

void TriggerView::applyAppearance() {
    picture = VindleGlyph::triggerImage(button.size(), VindlePreferences::triggerStyle(),
                                        devicePixelRatioF());
    update();
}

void TriggerView::pulse() {
    applyAppearance();
    pulseAnimation.stop();
    // Starting over from the small scale restarts a pulse already running.
    pulseScale = pulseStartScale;
    pulseAnimation.start();
}

void TriggerView::resetPresentation() {
    pulseAnimation.stop();
    pulseScale = 1;
    pressing = false;
    update();
}

qreal TriggerView::currentScale() const {
    // The press shrinks the pulse scale further. Pressed at rest gives 0.9; pressed at the pulse's
    // start gives 0.82 × 0.9 ≈ 0.74.
    return pulseScale * (pressing ? pressedScale : 1.0);
}

void TriggerView::setShadowVisible(bool visible) {
    shadow = visible;
    update();
}

void TriggerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Source mode writes the transparency itself, wiping the last frame. A source-over fill with
    // transparent would leave it in place.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (shadow) {
        // Layers of faint black, wider and fainter outwards, a little below the button.
        const qreal radius = 0.21 * std::min(button.width(), button.height());
        painter.setPen(Qt::NoPen);
        for (int step = 1; step <= 6; ++step) {
            const qreal grow = step;
            // The alpha falls from 12 at step 1 to 2 at step 6, and each ring sits 2 points lower
            // than the button.
            painter.setBrush(QColor(0, 0, 0, 14 - 2 * step));
            painter.drawRoundedRect(button.adjusted(-grow, -grow + 2, grow, grow + 2),
                                    radius + grow, radius + grow);
        }
    }
    // Scaled about the button's centre, as a layer transform would.
    const qreal scale = currentScale();
    painter.translate(button.center());
    painter.scale(scale, scale);
    painter.translate(-button.center());
    painter.drawImage(button, picture);
}

void TriggerView::mousePressEvent(QMouseEvent* event) {
    // Around the button clicks pass through on X11; elsewhere they still mean nothing.
    if (event->button() != Qt::LeftButton || !button.contains(event->position()))
        return;
    pressing = true;
    update();
    if (onPress)
        onPress();
}

void TriggerView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // Any left release ends the press. It counts as a click only if the press began on the button
    // and the release is on it too.
    const bool wasPressing = pressing;
    pressing = false;
    update();
    if (wasPressing && button.contains(event->position()) && onClick)
        onClick();
}

void TriggerView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The picture is rebuilt so it follows the style setting and the current device pixel ratio.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyAppearance();
}

} // namespace quillet
