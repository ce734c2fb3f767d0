/*
 * Paints the quiet reminder badge: a translucent dark rounded card holding a vertical layout of a
 * checkmark circle and a one-line hint. Neither child takes mouse events, and neither does the
 * badge, so every press and hover goes past it. refreshLanguage() fills the hint and the
 * accessible name from the same localized text, and sizeIn() tells callers how large to make the
 * card for a given view.
 */
#include "app/quietreminder/QuietReminderBadgeView.h"

#include "app/localization/L10n.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace quillet {

namespace {

// A filled circle with the check cut out of it, so the card shows through the stroke.
class CheckmarkCircle : public QWidget {
public:
    explicit CheckmarkCircle(QWidget* parent) : QWidget(parent) {
        // Fixed at 30 by 30, from checkmarkSide.
        setFixedSize(QuietReminderBadgeView::checkmarkSide, QuietReminderBadgeView::checkmarkSide);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 1.5 inset keeps the antialiased edge inside the widget; at 30 wide the box is 27
        // wide.
        const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        QPainterPath circle;
        circle.addEllipse(box);
        QPainterPath check;
        const QPointF c = box.center();
        // The check is drawn in units of a 27-wide box, so at the fixed size s is 27 / 27 = 1 and
        // the points are pixel offsets from the centre.
        const double s = box.width() / 27.0;
        check.moveTo(c + QPointF(-6.5 * s, 0.5 * s));
        check.lineTo(c + QPointF(-2 * s, 5 * s));
        check.lineTo(c + QPointF(7 * s, -5 * s));
        QPainterPathStroker stroker;
        stroker.setWidth(3.2 * s);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        // Subtracting the stroked check from the circle leaves a hole, so the card's colour shows
        // where the check is.
        painter.fillPath(circle.subtracted(stroker.createStroke(check)),
                         QuietReminderBadgeView::checkmarkColour());
    }
};

} // namespace

// The hint, white and centred, cut at the tail when the card is too narrow for it.
class BadgeHint : public QWidget {
public:
    explicit BadgeHint(QWidget* parent) : QWidget(parent) {
        QFont hintFont = font();
        hintFont.setPixelSize(12);
        hintFont.setWeight(QFont::Medium);
        setFont(hintFont);
        // Ignored lets the layout make the hint narrower than its text; paintEvent then cuts the
        // text with an ellipsis.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setText(const QString& value) {
        content = value;
        update();
    }
    const QString& text() const { return content; }
    // Asks for no width, only one line of the font's height.
    QSize sizeHint() const override { return {0, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(Qt::white);
        // Elides at the right edge to the widget's current width, then centres what remains.
        painter.drawText(rect(), Qt::AlignCenter,
                         fontMetrics().elidedText(content, Qt::ElideRight, width()));
    }

private:
    QString content;
};

QuietReminderBadgeView::QuietReminderBadgeView(QWidget* parent)
    : QWidget(parent), hint(new BadgeHint(this)) {
    // Clicks, drags and hover belong to the mini window under the badge.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    // With 10 above and below, the 30-high checkmark and 6 spacing use 56 of the 78-high card,
    // leaving 22 for the hint line.
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(6);
    layout->addWidget(new CheckmarkCircle(this), 0, Qt::AlignHCenter);
    layout->addWidget(hint);
    refreshLanguage();
    // Starts hidden; the quiet reminder controller shows it.
    hide();
}

QSize QuietReminderBadgeView::sizeIn(QSize viewSize) {
    // The view's width less 24, clamped to 120 ... 190: a 300-wide view gives 190, a 180-wide one
    // 156, a 100-wide one 120.
    return {std::min(std::max(viewSize.width() - 24, minimumWidth), maximumWidth), height};
}

void QuietReminderBadgeView::refreshLanguage() {
    // Translated on every call, so calling again after a language change updates the hint and the
    // accessible name together.
    const QString text = L10n::text(message("画面已静止"));
    hint->setText(text);
    setAccessibleName(text);
}

QString QuietReminderBadgeView::hintText() const {
    return hint->text();
}

void QuietReminderBadgeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel border on pixel centres, so it stays sharp.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A white border at 16% opacity around a dark fill at 84% opacity.
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.16f), 1));
    painter.setBrush(QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.84f));
    painter.drawRoundedRect(card, cornerRadius, cornerRadius);
}

} // namespace quillet
