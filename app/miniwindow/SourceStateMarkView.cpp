/*
 * Paints the source-state pill and keeps it sized and placed in its parent's bottom-left corner.
 * setState and refreshLanguage both recompute the label and then the geometry from placeIn, so the
 * pill's width follows the text in the current language. paintEvent picks the glyph from the
 * stored state and elides the label to the width that is left.
 */
#include "app/miniwindow/SourceStateMarkView.h"

#include "app/localization/L10n.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quillet {

namespace {

constexpr int markPadding = 8;
constexpr int markGap = 5;

// A window with a bar along its bottom edge: the window went down to the taskbar.
void drawMinimizedGlyph(QPainter& painter, const QRectF& box) {
    QPen pen(SourceStateMarkView::glyphColour(), 1.6);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The window outline stops 4 short of the bottom to leave room for the taskbar bar drawn under
    // it.
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -4), 1.5, 1.5);
    painter.drawLine(QPointF(box.left() + 3, box.bottom() - 0.8),
                     QPointF(box.right() - 3, box.bottom() - 0.8));
}

// Two desktops side by side, the far one filled: the window is on the other one.
void drawOtherDesktopGlyph(QPainter& painter, const QRectF& box) {
    const QColor colour = SourceStateMarkView::glyphColour();
    // Each desktop gets half the box less the 2-point gap between them: for the 12-point glyph, w
    // is 5.
    const double w = (box.width() - 2) / 2;
    const QRectF near(box.left() + 0.5, box.top() + 2.5, w - 0.5, box.height() - 5);
    const QRectF far(near.right() + 2, near.top(), w - 0.5, near.height());
    painter.setPen(QPen(colour, 1.4));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(near, 1.2, 1.2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(far, 1.2, 1.2);
}

} // namespace

SourceStateMarkView::SourceStateMarkView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont markFont = font();
    markFont.setPixelSize(11);
    markFont.setWeight(QFont::Medium);
    setFont(markFont);
    hide();
}

void SourceStateMarkView::setState(SourceWindowState state) {
    current = state;
    // The label must be set before the geometry, because placeIn's width comes from sizeHint,
    // which measures the label.
    refreshLanguage();
    setVisible(state != SourceWindowState::live);
    if (parentWidget())
        setGeometry(placeIn(parentWidget()->size()));
    raise();
}

void SourceStateMarkView::refreshLanguage() {
    const auto mark = sourceStateMark(current);
    // A state with no mark text gets an empty label and accessible name.
    label = mark ? L10n::text(*mark) : QString();
    setAccessibleName(label);
    if (parentWidget())
        setGeometry(placeIn(parentWidget()->size()));
    update();
}

QSize SourceStateMarkView::sizeHint() const {
    return {markPadding + glyphSide + markGap + fontMetrics().horizontalAdvance(label) +
                markPadding,
            height};
}

QRect SourceStateMarkView::placeIn(QSize viewSize) const {
    // The width is capped at the view's width less both margins and never goes negative: a view
    // 100 wide with a hint of 150 gives 84, and one narrower than 16 gives 0.
    const int width = std::max(0, std::min(sizeHint().width(), viewSize.width() - 2 * margin));
    return {margin, viewSize.height() - margin - height, width, height};
}

void SourceStateMarkView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Readable over any picture: the pill's own colour, nearly opaque.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    // A window colour with a lightness below 128 (of 255) counts as a dark appearance.
    const QColor fill = dark ? QColor(28, 28, 30, 225) : QColor(250, 250, 250, 235);
    const QColor edge = dark ? QColor(255, 255, 255, 45) : QColor(0, 0, 0, 40);
    const QColor ink = dark ? QColor(245, 245, 245) : QColor(29, 29, 31);
    // The half-pixel inset puts the 1-pixel edge on whole pixels instead of cutting it at the
    // widget's border.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);

    const QRectF glyph(markPadding, (height - glyphSide) / 2.0, glyphSide, glyphSide);
    // Any state other than minimised draws the other-desktop glyph.
    if (current == SourceWindowState::minimized)
        drawMinimizedGlyph(painter, glyph);
    else
        drawOtherDesktopGlyph(painter, glyph);

    // The text begins after the padding, glyph and gap and ends one padding short of the right
    // edge; a longer label is cut with an ellipsis.
    const QRect textBox(markPadding + glyphSide + markGap, 0,
                        width() - markPadding - glyphSide - markGap - markPadding, height);
    painter.setPen(ink);
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(label, Qt::ElideRight, textBox.width()));
}

} // namespace quillet
