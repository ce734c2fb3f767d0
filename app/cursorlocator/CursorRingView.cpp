/*
 * Draws one pointer ring in an overlay window. A QVariantAnimation counts from 0 to 900 ms into
 * `elapsed`, and ringScale and ringOpacity derive from it. With fading, each update repaints an
 * antialiased, scaled and fading stroke. Without fading, each step also reshapes the window's
 * visible area to the ring's outline, which is then filled solid.
 */
#include "app/cursorlocator/CursorRingView.h"

#include "app/catalog/WindowPresentationLevels.h"
#include "app/overlay/OverlayShape.h"
#include "platform/OverlayWindows.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdio>

namespace quillet {

namespace {

// A notFound error is passed over silently; any other failure is logged to standard error.
void report(const Status& status, const char* what) {
    if (!status && status.error().code != ErrorCode::notFound)
        std::fprintf(stderr, "quillet: the pointer ring's %s could not be set: %s\n", what,
                     status.error().description.c_str());
}

} // namespace

CursorRingView::CursorRingView(OverlayWindows& overlayWindows, bool canFade, bool canAnimate)
    : overlays(overlayWindows), fades(canFade), animates(canAnimate) {
    WindowPresentationLevels::setOverlayLevel(*this, WindowPresentationLevels::overlay);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(size, size);
    setWindowTitle(QStringLiteral("Quillet"));
    // The animation's value is the elapsed time in milliseconds, and it ends where the fade ends.
    clock.setStartValue(0);
    clock.setEndValue(fadeMilliseconds);
    clock.setDuration(fadeMilliseconds);
    connect(&clock, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        elapsed = value.toInt();
        if (!fades)
            applyVisibleArea();
        update();
    });
    // Asking for the id creates the native window, so the overlay calls below have a real window
    // to act on.
    winId();
    // An empty input area lets every click pass through to what lies below.
    report(overlays.setInputArea(WindowId(winId()), {}), "input area");
    if (!fades)
        applyVisibleArea();
}

QColor CursorRingView::ringColour() {
    return QColor::fromRgbF(0.18f, 0.34f, 0.96f);
}

qreal CursorRingView::ringScale() const {
    if (!animates)
        return 1;
    // For example, at 350 ms the progress is 0.5 and the scale is 0.25 + 0.75 × 0.5 = 0.625. From
    // 700 ms on, the scale stays 1.
    const qreal progress = std::min(1.0, qreal(elapsed) / scaleMilliseconds);
    return startScale + (1 - startScale) * progress;
}

qreal CursorRingView::ringOpacity() const {
    if (!animates || !fades)
        return 1;
    // For example, at 450 ms the opacity is 0.5, and it reaches 0 at 900 ms.
    return 1 - std::min(1.0, qreal(elapsed) / fadeMilliseconds);
}

void CursorRingView::start() {
    WindowPresentationLevels::orderFront(*this);
    if (animates)
        clock.start();
}

QPainterPath CursorRingView::ringOutline() const {
    const qreal scale = ringScale();
    const QPointF centre(size / 2.0, size / 2.0);
    // The radius is 92 / 2 − 8 = 38. With a half stroke of 2.5, the ellipses have radii 40.5 and
    // 35.5 times the scale, and odd-even filling keeps only the band between them.
    const qreal radius = size / 2.0 - inset;
    const qreal half = lineWidth / 2;
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ring.addEllipse(centre, (radius + half) * scale, (radius + half) * scale);
    ring.addEllipse(centre, (radius - half) * scale, (radius - half) * scale);
    return ring;
}

void CursorRingView::applyVisibleArea() {
    // The outline is converted at the window's device pixel ratio, so the visible area matches
    // device pixels.
    report(overlays.setVisibleArea(WindowId(winId()), OverlayShape::rects(OverlayShape::region(
                                                          ringOutline(), devicePixelRatioF()))),
           "outline");
}

void CursorRingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // With a translucent background, the window is first cleared to fully transparent pixels.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!fades) {
        // The window is cut to exactly these pixels: painted solid, no edge pixel is left
        // half-transparent, which would show black.
        painter.setClipRegion(OverlayShape::region(ringOutline(), 1.0));
        painter.fillRect(rect(), ringColour());
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // Scaled about the centre, stroke and all, as a layer transform would.
    const qreal scale = ringScale();
    painter.translate(size / 2.0, size / 2.0);
    painter.scale(scale, scale);
    painter.translate(-size / 2.0, -size / 2.0);
    painter.setOpacity(ringOpacity());
    painter.setPen(QPen(ringColour(), lineWidth));
    painter.setBrush(Qt::NoBrush);
    // Insetting the 92-pixel rect by 8 on each side leaves a 76-pixel ellipse of radius 38, the
    // same radius ringOutline uses.
    painter.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}

} // namespace quillet
