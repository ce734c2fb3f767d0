/*
 * A custom menu row that shows a picture (an application icon, or later a thumbnail), an elided
 * window title and a pin symbol. It paints its own highlight and calls onActivate on a left-button
 * release inside it. Its labels ignore the mouse, so the row gets every click. Layout is redone on
 * each resize and each new thumbnail, and colours are redone on each highlight or palette change.
 */
#include "app/statusmenu/WindowMenuRowView.h"

#include "app/localization/L10n.h"
#include "app/statusmenu/VindleGlyph.h"

#include <QEnterEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quillet {

namespace {

constexpr qreal cornerRadius = 7;
constexpr int titleX = 108;
constexpr int titleGapBeforePin = 14;
constexpr int minimumTitleWidth = 30;

QLabel* makeLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    // The row answers every click inside it, never its parts.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// `image` scaled to fit `size` points, centred, clipped to a rounded rectangle.
QPixmap roundedPicture(const QImage& image, QSize size, qreal ratio) {
    QPixmap pixmap(
        QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF bounds(QPointF(0, 0), QSizeF(size));
    QPainterPath clip;
    clip.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    // Fit, not cover: the whole icon stays visible and is letterboxed inside the rounded clip.
    const QSizeF drawn = QSizeF(image.size()).scaled(bounds.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(QPointF((bounds.width() - drawn.width()) / 2,
                                     (bounds.height() - drawn.height()) / 2),
                             drawn),
                      image);
    return pixmap;
}

} // namespace

WindowMenuRowView::WindowMenuRowView(const QString& titleText, std::optional<QImage> appIcon,
                                     QWidget* parent)
    : QWidget(parent), thumbnail(makeLabel(this)), title(makeLabel(this)), pin(makeLabel(this)),
      fullTitle(titleText), picture(std::move(appIcon)) {
    // Sized before layout, because layoutSubviews reads the row's height and width.
    resize(rowSize);
    setMouseTracking(true);

    QFont font = title->font();
    font.setPixelSize(14);
    title->setFont(font);
    // Plain text, so a window title that looks like markup shows literally.
    title->setTextFormat(Qt::PlainText);
    setToolTip(fullTitle);
    title->setToolTip(fullTitle);

    pin->setAccessibleName(L10n::text(message("固定为小窗")));

    updateColours();
    layoutSubviews();
}

void WindowMenuRowView::setThumbnail(const QImage& image) {
    picture = image;
    // From here on the picture counts as already framed, and layout moves the label into the
    // thumbnail slot.
    showsThumbnail = true;
    layoutSubviews();
}

void WindowMenuRowView::setHighlighted(bool on) {
    // A repeated state skips the recolour, which would otherwise redraw the pin image.
    if (highlighted == on)
        return;
    highlighted = on;
    updateColours();
    update();
}

QString WindowMenuRowView::visibleTitle() const {
    return title->text();
}

void WindowMenuRowView::layoutSubviews() {
    const int h = height();
    // Both slots are centred vertically; a thumbnail starts at x 12 and an icon at x 39.
    if (showsThumbnail)
        thumbnail->setGeometry(QRect(QPoint(12, (h - thumbnailSize.height()) / 2), thumbnailSize));
    else
        thumbnail->setGeometry(QRect(QPoint(39, (h - iconSize.height()) / 2), iconSize));
    pin->setGeometry(QRect(QPoint(width() - 30, (h - pinSize.height()) / 2), pinSize));

    // Example: in a 300-wide row the pin starts at 270, so the title gets 270 - 14 - 108 = 148. A
    // very narrow row still gets 30.
    const int titleWidth =
        std::max(minimumTitleWidth, pin->geometry().left() - titleGapBeforePin - titleX);
    const int titleHeight = title->fontMetrics().height();
    title->setGeometry(titleX, (h - titleHeight) / 2, titleWidth, titleHeight);
    // Elision is redone on every layout, so a resize shows as much of the full title as fits.
    title->setText(title->fontMetrics().elidedText(fullTitle, Qt::ElideRight, titleWidth));
    updatePicture();
}

void WindowMenuRowView::updatePicture() {
    const qreal ratio = devicePixelRatioF();
    // A missing or null picture empties the label rather than showing an old image.
    if (!picture || picture->isNull()) {
        thumbnail->clear();
        return;
    }
    if (showsThumbnail) {
        // Already framed and rounded at its final size.
        thumbnail->setPixmap(QPixmap::fromImage(*picture));
        return;
    }
    thumbnail->setPixmap(roundedPicture(*picture, iconSize, ratio));
}

void WindowMenuRowView::updateColours() {
    // Highlighted rows use the highlighted text colour for both the title and the pin; otherwise
    // the pin uses the dimmer placeholder colour.
    const QColor text = palette().color(highlighted ? QPalette::HighlightedText : QPalette::Text);
    const QColor symbol =
        palette().color(highlighted ? QPalette::HighlightedText : QPalette::PlaceholderText);
    QPalette labelPalette = title->palette();
    labelPalette.setColor(QPalette::WindowText, text);
    title->setPalette(labelPalette);
    pin->setPixmap(QPixmap::fromImage(
        VindleGlyph::viewfinderImage(QSizeF(pinSize), symbol, devicePixelRatioF())));
}

void WindowMenuRowView::paintEvent(QPaintEvent*) {
    // Unhighlighted rows paint nothing, so the menu's own background shows through.
    if (!highlighted)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Highlight));
    painter.drawRoundedRect(QRectF(rect()).adjusted(3, 2, -3, -2), cornerRadius, cornerRadius);
}

void WindowMenuRowView::resizeEvent(QResizeEvent*) {
    layoutSubviews();
}

void WindowMenuRowView::enterEvent(QEnterEvent*) {
    setHighlighted(true);
}

void WindowMenuRowView::leaveEvent(QEvent*) {
    setHighlighted(false);
}

void WindowMenuRowView::mousePressEvent(QMouseEvent* event) {
    // Accepted so the press stops here; activation waits for the release.
    event->accept();
}

void WindowMenuRowView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // Only a left-button release inside the row counts, so dragging out before release cancels.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) ||
        !onActivate)
        return;
    // The callback may close the menu that holds this row.
    const auto activate = onActivate;
    activate();
}

void WindowMenuRowView::changeEvent(QEvent* event) {
    // A new palette (an appearance change) recolours the title and the pin.
    if (event->type() == QEvent::PaletteChange)
        updateColours();
    // Passed on, so the base class still handles every change.
    QWidget::changeEvent(event);
}

} // namespace quillet
