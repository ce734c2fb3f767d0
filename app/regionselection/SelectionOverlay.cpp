/*
 * Shows a full-desktop overlay that lets the user pick a window and drag a rectangle inside it,
 * then reports the result through onSelection, or reports onCancel on Escape. Mouse positions
 * become window-server coordinates by adding the overlay's origin, and painting turns stored
 * rectangles back into widget coordinates with local(). The state is a set of indices into
 * candidates: hovered follows the pointer only while nothing is selected, a left press sets
 * selected, and anchor exists only between a press on a window and its release. paintEvent redraws
 * everything from this state each time.
 */
#include "app/regionselection/SelectionOverlay.h"

#include "app/localization/L10n.h"
#include "core/preferences/PreferenceNotifications.h"
#include "core/regionselection/RegionSelectionGeometry.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quillet {

namespace {

// The outline colour and pen width are shared by the hovered or selected window's dashed outline
// and the selection rectangle's solid border.
const QColor outlineBlue(10, 132, 255);
constexpr qreal outlineWidth = 2;
constexpr qreal outlineRadius = 7;
// The alpha of the black fill laid over the selected window, so the undimmed selection rectangle
// stands out against it.
constexpr double selectedDim = 0.22;
// The hint: a dark box 40 points high whose top is 30 points below the screen's top.
constexpr qreal hintTop = 30;
constexpr qreal hintHeight = 40;
// The horizontal padding on each side of the hint text, so it is added twice to the text's width.
constexpr qreal hintPadding = 18;
constexpr qreal hintRadius = 10;
// The size label sits this far right of the rectangle's left edge and this far above its top.
constexpr qreal labelOffset = 7;

// The argument is used as a pixel size and truncated to int, so 13 gives a 13-pixel font.
QFont semibold(qreal pointSize) {
    QFont font;
    font.setPixelSize(int(pointSize));
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

SelectionOverlay::SelectionOverlay(Rect bounds, std::vector<ScreenArea> screenList,
                                   std::vector<Candidate> candidateList,
                                   std::optional<QImage> backgroundImage)
    : area(bounds), screens(std::move(screenList)), candidates(std::move(candidateList)),
      background(std::move(backgroundImage)) {
    // Mouse tracking delivers move events with no button held, which hover depends on, and strong
    // focus lets the overlay receive Escape.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The hint is translated at paint time, so a language change only needs a repaint.
    languageObserver = NotificationCenter::defaultCenter().addObserver(
        PreferenceNotification::appLanguageDidChange, [this] { update(); });
}

SelectionOverlay::~SelectionOverlay() = default;

// The scan follows vector order, so where frames overlap, the earliest candidate wins.
const SelectionOverlay::Candidate* SelectionOverlay::windowAt(Point point) const {
    for (const Candidate& candidate : candidates)
        if (candidate.frame.contains(point))
            return &candidate;
    return nullptr;
}

const SelectionOverlay::Candidate* SelectionOverlay::hoveredWindow() const {
    // The index is only ever set from windowAt results, so it is always within candidates.
    return hovered ? &candidates[*hovered] : nullptr;
}

const SelectionOverlay::Candidate* SelectionOverlay::selectedWindow() const {
    return selected ? &candidates[*selected] : nullptr;
}

// Hover is frozen once a window is selected. The overlay repaints only when the hovered index
// changes. For example, moving from candidate 0 to candidate 1 repaints once, and further moves
// inside candidate 1 do not.
void SelectionOverlay::updateHover(Point point) {
    if (selected)
        return;
    const Candidate* found = windowAt(point);
    std::optional<std::size_t> index;
    if (found)
        index = std::size_t(found - candidates.data());
    if (index == hovered)
        return;
    hovered = index;
    update();
}

QString SelectionOverlay::hintText() const {
    // The wording depends only on whether a window is selected, and it is looked up again on every
    // call.
    return selected ? L10n::text(message("已选中窗口，拖拽框选区域 · Esc 取消"))
                    : L10n::text(message("点击窗口选择 · 可直接拖拽框选 · Esc 取消"));
}

// Event positions are relative to the widget. With the overlay's origin at (-1920, 0), a local x
// of 100 becomes a global x of -1820.
Point SelectionOverlay::globalPoint(const QMouseEvent& event) const {
    const QPointF p = event.position();
    return {area.minX() + p.x(), area.minY() + p.y()};
}

// The inverse of globalPoint. Only the origin moves and the size stays the same.
QRectF SelectionOverlay::local(const Rect& r) const {
    return {r.minX() - area.minX(), r.minY() - area.minY(), r.width, r.height};
}

void SelectionOverlay::mousePressEvent(QMouseEvent* event) {
    // Presses with other buttons change nothing, not even the hover.
    if (event->button() != Qt::LeftButton)
        return;
    const Point p = globalPoint(*event);
    // A press inside the selected window keeps it; anywhere else picks what is there.
    if (!selected || !candidates[*selected].frame.contains(p)) {
        const Candidate* found = windowAt(p);
        // A press on empty space clears the selection.
        selected = found ? std::optional(std::size_t(found - candidates.data())) : std::nullopt;
    }
    // Hover follows the selection, so clearing the selection also clears the hover until the next
    // move.
    hovered = selected;
    // A drag starts only when a window is selected, so anchor being set implies selected is set.
    anchor = selected ? std::optional(p) : std::nullopt;
    // Each press discards the previous rectangle.
    selectionRect = {};
    update();
}

void SelectionOverlay::mouseMoveEvent(QMouseEvent* event) {
    const Point p = globalPoint(*event);
    // Without an anchor the move is a hover; with one, selected is set and the rectangle is
    // clamped to its frame.
    if (!anchor) {
        updateHover(p);
        return;
    }
    selectionRect = RegionSelectionGeometry::dragRect(*anchor, p, candidates[*selected].frame);
    update();
}

void SelectionOverlay::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !anchor)
        return;
    // The drag ends where the button comes up, even without a motion event before it.
    selectionRect = RegionSelectionGeometry::dragRect(*anchor, globalPoint(*event),
                                                      candidates[*selected].frame);
    // Clearing the anchor first means later moves take the hover path, which returns at once while
    // a window is selected.
    anchor.reset();
    // On success the rectangle is kept and the callback takes over, with no repaint here. A
    // rectangle that is too small is dropped, and the window stays selected.
    if (selected && RegionSelectionGeometry::isLargeEnough(selectionRect)) {
        if (onSelection)
            onSelection(candidates[*selected], selectionRect);
        return;
    }
    selectionRect = {};
    update();
}

void SelectionOverlay::keyPressEvent(QKeyEvent* event) {
    // Escape only reports the cancellation; the overlay does not close itself.
    if (event->key() == Qt::Key_Escape) {
        if (onCancel)
            onCancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SelectionOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Source mode replaces pixels, alpha included. This lets the transparent fill make the overlay
    // see-through, while the snapshot is stretched over the whole widget. Later drawing blends
    // normally.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (background)
        painter.drawImage(rect(), *background);
    else
        painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);

    // Only one outline is drawn: the dimmed selected window takes precedence over the hovered one.
    if (selected)
        paintWindowOutline(painter, candidates[*selected].frame, true);
    else if (hovered)
        paintWindowOutline(painter, candidates[*hovered].frame, false);
    if (selected && !selectionRect.isEmpty())
        paintSelection(painter);
    // Hints are painted last so they stay on top of outlines and the selection.
    paintHints(painter);
}

void SelectionOverlay::paintWindowOutline(QPainter& painter, const Rect& frame, bool dim) {
    // A frame is clipped to the overlay, and a window lying wholly outside it draws nothing.
    const auto visible = frame.intersection(area);
    if (!visible)
        return;
    const QRectF r = local(*visible);
    if (dim)
        painter.fillRect(r, QColor::fromRgbF(0, 0, 0, float(selectedDim)));
    QPen pen(outlineBlue, outlineWidth);
    // Dashes of 7 and gaps of 5 points (Qt counts them in pen widths).
    pen.setDashPattern({7 / outlineWidth, 5 / outlineWidth});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The 1-point inset keeps the 2-point pen inside the clipped frame.
    painter.drawRoundedRect(r.adjusted(1, 1, -1, -1), outlineRadius, outlineRadius);
}

void SelectionOverlay::paintSelection(QPainter& painter) {
    const QRectF r = local(selectionRect);
    // The framed part shows undimmed.
    painter.save();
    // Source mode copies the background back over the dim fill, so the framed part looks as it did
    // before dimming.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (background) {
        // The snapshot is in device pixels.
        const qreal ratio = area.width > 0 ? background->width() / area.width : 1.0;
        painter.drawImage(r, *background, QRectF(r.topLeft() * ratio, r.size() * ratio));
    } else
        painter.fillRect(r, Qt::transparent);
    painter.restore();
    // The border is drawn after restore, in normal blending.
    painter.setPen(QPen(outlineBlue, outlineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));

    const QString label =
        QString::fromStdString(RegionSelectionGeometry::sizeLabel(selectionRect.size()));
    const QFont font = semibold(13);
    const QFontMetricsF metrics(font);
    // The text is padded by 12 horizontally and 6 vertically.
    const QSizeF box(metrics.horizontalAdvance(label) + 12, metrics.height() + 6);
    // Above the rectangle's top-left corner; kept on the overlay when that is at the top.
    QPointF origin(r.left() + labelOffset, r.top() - labelOffset - box.height());
    // With the rectangle's top at 10 and a box height of 24, y is 10 - 7 - 24 = -21 and is clamped
    // to 0, so the label overlaps the rectangle. Only the top edge is clamped.
    origin.setY(std::max(origin.y(), 0.0));
    const QRectF labelRect(origin, box);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.75f));
    painter.drawRoundedRect(labelRect, 4, 4);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(labelRect, Qt::AlignCenter, label);
}

void SelectionOverlay::paintHints(QPainter& painter) {
    const QString text = hintText();
    const QFont font = semibold(17);
    const QFontMetricsF metrics(font);
    // The text, and therefore the box width, is the same on every screen and is measured once.
    const qreal width = metrics.horizontalAdvance(text) + 2 * hintPadding;
    painter.setFont(font);
    for (const ScreenArea& screen : screens) {
        const QRectF s = local(screen.frame);
        // For a screen spanning local x 0 to 1920 and a width of 336, the box starts at 960 - 168
        // = 792.
        const QRectF box(s.center().x() - width / 2, s.top() + hintTop, width, hintHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.72f));
        painter.drawRoundedRect(box, hintRadius, hintRadius);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, text);
    }
}

} // namespace quillet
