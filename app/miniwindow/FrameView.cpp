#include "app/miniwindow/FrameView.h"

#include "app/localization/L10n.h"
#include "core/preferences/PreferenceNotifications.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPointer>

namespace quillet {

namespace {

constexpr int placeholderInset = 12;

void setTextColour(QLabel& label, const QColor& colour) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, colour);
    label.setPalette(palette);
}

QColor secondaryTextColour() {
    return QColor(255, 255, 255, 140);
}

} // namespace

FrameView::FrameView(QWidget* parent)
    : QWidget(parent), status(message("等待画面…")), label(new QLabel(this)) {
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setText(L10n::text(status));
    setTextColour(*label, secondaryTextColour());

    QPointer<FrameView> self(this);
    languageObserver = NotificationCenter::defaultCenter().addObserver(
        PreferenceNotification::appLanguageDidChange, [self] {
            if (self)
                self->languageChanged();
        });
}

void FrameView::showImage(const QImage& frame) {
    image = frame;
    showingError = false;
    setTextColour(*label, secondaryTextColour());
    label->hide();
    update();
}

void FrameView::showError(LocalizedMessage text) {
    status = std::move(text);
    label->setText(L10n::text(status));
    setTextColour(*label, QColor(Qt::red));
    label->show();
    showingError = true;
    update();
}

void FrameView::languageChanged() {
    label->setText(L10n::text(status));
}

void FrameView::setShape(double cornerRadius, const QColor& borderColour, double width) {
    radius = cornerRadius;
    border = borderColour;
    borderWidth = width;
    update();
}

void FrameView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    label->setGeometry(
        rect().adjusted(placeholderInset, placeholderInset, -placeholderInset, -placeholderInset));
}

QRect FrameView::imageRect() const {
    if (image.isNull())
        return {};
    QSize fitted = image.size();
    fitted.scale(size(), Qt::KeepAspectRatio);
    QRect target(QPoint(), fitted);
    target.moveCenter(rect().center());
    return target;
}

void FrameView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(outline, Qt::black);
    painter.setClipPath(outline);
    drawImage(painter);
    if (borderWidth > 0) {
        painter.setClipping(false);
        painter.setPen(QPen(border, borderWidth));
        painter.setBrush(Qt::NoBrush);
        const double half = borderWidth / 2;
        painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), radius - half,
                                radius - half);
    }
}

void FrameView::drawImage(QPainter& painter) {
    const QRect target = imageRect();
    if (target.isEmpty())
        return;
    // Area-averaged scaling once per frame and size keeps text legible when a large window
    // is shown small; the painter then draws pixel for pixel.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(target.size()) * ratio).toSize();
    const qint64 key = image.cacheKey();
    if (scaledKey != key || scaled.size() != pixels) {
        scaled = image.size() == pixels
                     ? image
                     : image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(ratio);
        scaledKey = key;
    }
    painter.drawImage(target.topLeft(), scaled);
}

} // namespace quillet
