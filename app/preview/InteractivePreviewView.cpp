/*
 * Turns pointer input on the enlarged preview into callbacks, each skipped while unset. The
 * FrameView child is sized to the view and is transparent to mouse events, so releases, wheel
 * turns and hover reach this widget. Wheel deltas become notches, and positions become fractions
 * through normalizedPoint.
 */
#include "app/preview/InteractivePreviewView.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

namespace quillet {

namespace {

// One notch of a wheel in QWheelEvent::angleDelta() units.
constexpr double notch = 120;

} // namespace

InteractivePreviewView::InteractivePreviewView(QWidget* parent)
    : QWidget(parent), picture(new FrameView(this)) {
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The border takes the palette's highlight color.
    picture->setShape(cornerRadius, palette().color(QPalette::Highlight), borderWidth);
    setFocusPolicy(Qt::NoFocus);
}

Point InteractivePreviewView::normalizedPoint(QPointF at, QSizeF size) {
    // The comparisons are negated so that NaN, zero and negative sizes all give the origin instead
    // of dividing by them.
    if (!(size.width() > 0) || !(size.height() > 0))
        return {0, 0};
    // For example, (50, 30) in a 200 by 120 view gives (0.25, 0.75); points outside the view are
    // clamped to 0 or 1.
    return {std::clamp(at.x() / size.width(), 0.0, 1.0),
            std::clamp(1.0 - at.y() / size.height(), 0.0, 1.0)};
}

void InteractivePreviewView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    picture->setGeometry(rect());
}

void InteractivePreviewView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (onHoverChanged)
        onHoverChanged(true);
}

void InteractivePreviewView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (onHoverChanged)
        onHoverChanged(false);
}

void InteractivePreviewView::mouseReleaseEvent(QMouseEvent* event) {
    // A press that started here and was dragged out is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        onActivateRequested)
        onActivateRequested();
}

void InteractivePreviewView::wheelEvent(QWheelEvent* event) {
    // Accepted even when nothing is forwarded, so the wheel never scrolls a parent.
    event->accept();
    if (!onScrollRequested || width() <= 0 || height() <= 0)
        return;
    const QPoint angle = event->angleDelta();
    if (angle.isNull())
        return;
    // One notch of 120 gives 1.0 and a fine-grained delta of 30 gives 0.25; the horizontal and
    // vertical parts stay separate.
    onScrollRequested({angle.x() / notch, angle.y() / notch},
                      normalizedPoint(event->position(), QSizeF(size())));
}

} // namespace quillet
