/*
 * Shows the latest capture frame centred between black bars, clipped to rounded corners with a
 * border, or a status or error label over it, and tells the presenter when the stream may draw
 * into the window itself. showImage repaints through Qt at once; keepPresentedImage only stores a
 * frame the stream already drew; both count each distinct frame once. presentationTarget offers
 * the window only while the image exactly fills the view and nothing covers it, with patchesFor
 * turning corners and border into per-row pixel runs. Corner tiles and patches stay cached until
 * shape, size or pixel ratio changes.
 */
#include "app/miniwindow/FrameView.h"

#include "app/localization/L10n.h"
#include "core/capture/FrameFit.h"
#include "core/preferences/PreferenceNotifications.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <cmath>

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

// A transparent image of `pixels` device pixels, drawn at `ratio`.
QImage canvas(int pixels, qreal ratio) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

FrameView::FrameView(QWidget* parent)
    : QWidget(parent), status(message("等待画面…")), label(new QLabel(this)) {
    // paintEvent writes every pixel of the view itself, so nothing is painted beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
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

// Clearing the error and hiding the label lets presentationTarget offer the window again for the
// next frame.
void FrameView::showImage(const QImage& frame) {
    image = frame;
    showingError = false;
    setTextColour(*label, secondaryTextColour());
    label->hide();
    // Painted now rather than on a later turn of the event loop: every frame would otherwise
    // wake the loop twice, once for the frame and once for its update request.
    repaint();
}

// For frames the stream already drew into the window: no repaint, only the stored image and the
// painted count change.
void FrameView::keepPresentedImage(const QImage& frame) {
    image = frame;
    countPainted();
}

void FrameView::countPainted() {
    // QImage copies share a cache key, so a repaint of the same image, on an expose or the
    // presenter's catch-up update, is not counted twice.
    if (image.cacheKey() == paintedKey)
        return;
    paintedKey = image.cacheKey();
    ++framesPainted;
    if (onFramePainted)
        onFramePainted();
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
    // status keeps the message rather than its text, so the waiting or error text is translated
    // again in the new language.
    label->setText(L10n::text(status));
}

void FrameView::setShape(double cornerRadius, const QColor& borderColour, double width) {
    radius = cornerRadius;
    border = borderColour;
    borderWidth = width;
    // Dropping both caches makes corners() and patchesFor() rebuild them with the new radius,
    // colour and width.
    cornerTiles = {};
    patches.reset();
    update();
}

void FrameView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    label->setGeometry(
        rect().adjusted(placeholderInset, placeholderInset, -placeholderInset, -placeholderInset));
}

Size FrameView::pixelBox() const {
    // The view's size in device pixels; applyShownSize asks the session for frames of this size.
    return FrameFit::pixelBox({double(width()), double(height())}, devicePixelRatioF());
}

QRect FrameView::imagePixelRect() const {
    if (image.isNull())
        return {};
    const Size box = pixelBox();
    const Size fitted = FrameFit::fitted({double(image.width()), double(image.height())}, box);
    if (fitted.isEmpty())
        return {};
    const int w = int(fitted.width);
    const int h = int(fitted.height);
    // Centres the fitted size in the box, integer division dropping an odd pixel: 400×225 in a
    // 400×300 box gives (0, 37, 400, 225).
    return {(int(box.width) - w) / 2, (int(box.height) - h) / 2, w, h};
}

std::optional<FrameView::PresentationTarget> FrameView::presentationTarget() {
    // The offer is withdrawn while the view is hidden, the label shows or there is no image;
    // below, also while the native window is unexposed, the image is not exactly the pixel box at
    // its origin, or a visible sibling could be drawn over the picture.
    if (!isVisible() || label->isVisible() || image.isNull())
        return std::nullopt;
    QWidget* top = window();
    const QWindow* handle = top->windowHandle();
    if (handle == nullptr || !handle->isExposed())
        return std::nullopt;
    const Size box = pixelBox();
    const QSize pixels(int(box.width), int(box.height));
    if (image.size() != pixels || imagePixelRect() != QRect(QPoint(), pixels))
        return std::nullopt;
    if (const QWidget* parent = parentWidget()) {
        for (const QObject* child : parent->children()) {
            const auto* sibling = qobject_cast<const QWidget*>(child);
            if (sibling != nullptr && sibling != this && sibling->isVisible())
                return std::nullopt;
        }
    }
    const qreal ratio = devicePixelRatioF();
    // The offset is converted to device pixels: at ratio 2 a view at (10, 33) in its window starts
    // at (20, 66).
    const QPoint offset = mapTo(top, QPoint());
    return PresentationTarget{WindowId(handle->winId()),
                              QPoint(qRound(offset.x() * ratio), qRound(offset.y() * ratio)),
                              pixels, patchesFor(pixels)};
}

std::shared_ptr<const FramePatches> FrameView::patchesFor(QSize pixels) {
    const qreal ratio = devicePixelRatioF();
    // Rebuilt only when the pixel size or ratio changes; setShape clears the cache for shape
    // changes.
    if (patches && patchedSize == pixels && patchedRatio == ratio)
        return patches;
    // The corners and the border change a pixel p into over + p * keep: drawn over nothing
    // they leave `over`, drawn over white `over + keep` in every channel.
    QImage overNothing(pixels, QImage::Format_ARGB32_Premultiplied);
    QImage overWhite(pixels, QImage::Format_ARGB32_Premultiplied);
    overNothing.fill(Qt::transparent);
    overWhite.fill(Qt::white);
    for (QImage* canvas : {&overNothing, &overWhite}) {
        canvas->setDevicePixelRatio(ratio);
        QPainter painter(canvas);
        drawCornersAndBorder(painter);
    }
    auto made = std::make_shared<FramePatches>();
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* over = reinterpret_cast<const QRgb*>(overNothing.constScanLine(y));
        const auto* white = reinterpret_cast<const QRgb*>(overWhite.constScanLine(y));
        FramePatchRun* run = nullptr;
        // Outside a corner's outline both layers end transparent, so keep 0 and over 0 clear the
        // pixel; under an opaque border both alphas are 255, giving keep 0 and over the border
        // colour. An untouched pixel gives keep 255 and over 0 and ends the run, so each run is
        // one contiguous span of a row.
        for (int x = 0; x < pixels.width(); ++x) {
            const int keep = std::clamp(qAlpha(white[x]) - qAlpha(over[x]), 0, 255);
            if (keep == 255 && over[x] == 0) {
                run = nullptr;
                continue;
            }
            if (run == nullptr)
                run = &made->emplace_back(FramePatchRun{x, y, {}, {}});
            run->keep.push_back(std::uint8_t(keep));
            run->over.push_back(over[x]);
        }
    }
    patches = std::move(made);
    patchedSize = pixels;
    patchedRatio = ratio;
    return patches;
}

void FrameView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawPicture(painter);
    // Corners come after the picture so DestinationIn can clear what the picture wrote outside the
    // rounded outline.
    drawCornersAndBorder(painter);
}

void FrameView::drawPicture(QPainter& painter) {
    // Every pixel is written, whatever the backing store held before.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const qreal ratio = devicePixelRatioF();
    const QRect pixels = imagePixelRect();
    // The pixel rect in logical units: at ratio 2, (0, 37, 400, 225) becomes (0, 18.5, 200,
    // 112.5).
    const QRectF target(pixels.x() / ratio, pixels.y() / ratio, pixels.width() / ratio,
                        pixels.height() / ratio);
    const QRectF all(rect());
    if (pixels.isEmpty()) {
        painter.fillRect(all, Qt::black);
        return;
    }
    // Black bars where the picture's shape leaves room.
    const QRectF bars[] = {
        {0, 0, all.width(), target.top()},
        {0, target.bottom(), all.width(), all.height() - target.bottom()},
        {0, target.top(), target.left(), target.height()},
        {target.right(), target.top(), all.width() - target.right(), target.height()},
    };
    // Only strips of positive area are filled; a picture that fills the view leaves all four
    // empty.
    for (const QRectF& bar : bars)
        if (bar.width() > 0 && bar.height() > 0)
            painter.fillRect(bar, Qt::black);
    // A frame of this view's size is copied pixel for pixel; another (the last one while the
    // view is resized) is stretched by the nearest pixel, which costs no more than a copy.
    if (image.hasAlphaChannel()) {
        // A translucent window shows over black, as it would on an empty desktop.
        painter.fillRect(target, Qt::black);
        // SourceOver blends the translucent pixels over the black just filled; Source would copy
        // their transparency as it is.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    painter.drawImage(target, image);
    countPainted();
}

const FrameView::Corners& FrameView::corners() {
    const qreal ratio = devicePixelRatioF();
    // The radius is clamped to half the smaller side, so radius 20 on a view 30 high uses 15; the
    // tile side is that times the ratio, rounded up: 15 at ratio 1.5 gives 23.
    const double rounded = std::min({radius, width() / 2.0, height() / 2.0});
    const int tile = int(std::ceil(std::max(rounded, 0.0) * ratio));
    if (cornerTiles.rounded == rounded && cornerTiles.ratio == ratio)
        return cornerTiles;
    cornerTiles = {rounded, ratio, tile, {}, {}};
    if (tile == 0)
        return cornerTiles;
    // A small rounded rectangle holds all four corners; its quadrants are the tiles.
    const int side = 2 * tile + 2;
    // Two tiles plus two pixels keep the quadrants apart: with tile 23 the side is 48 and the far
    // tiles start at 25.
    const QRectF outline(0, 0, side / ratio, side / ratio);
    QImage mask = canvas(side, ratio);
    QImage arcs = canvas(side, ratio);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(outline, rounded, rounded);
        painter.fillPath(path, Qt::black);
    }
    if (borderWidth > 0) {
        QPainter painter(&arcs);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(border, borderWidth));
        // Inset by half the pen width so the stroke lies wholly inside the outline, its radius
        // reduced to match.
        const double half = borderWidth / 2;
        painter.drawRoundedRect(outline.adjusted(half, half, -half, -half), rounded - half,
                                rounded - half);
    }
    const QPoint origins[] = {
        {0, 0}, {side - tile, 0}, {0, side - tile}, {side - tile, side - tile}};
    for (int i = 0; i < 4; ++i) {
        cornerTiles.masks[i] = mask.copy(QRect(origins[i], QSize(tile, tile)));
        cornerTiles.arcs[i] = arcs.copy(QRect(origins[i], QSize(tile, tile)));
        cornerTiles.masks[i].setDevicePixelRatio(ratio);
        cornerTiles.arcs[i].setDevicePixelRatio(ratio);
    }
    return cornerTiles;
}

void FrameView::drawCornersAndBorder(QPainter& painter) {
    const Corners& tiles = corners();
    const double w = width();
    const double h = height();
    const double t = tiles.radius / tiles.ratio;
    if (tiles.radius > 0) {
        const QPointF places[] = {{0, 0}, {w - t, 0}, {0, h - t}, {w - t, h - t}};
        for (int i = 0; i < 4; ++i) {
            // Outside the rounded outline nothing is left; then the border's arc on top.
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.drawImage(places[i], tiles.masks[i]);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.drawImage(places[i], tiles.arcs[i]);
        }
    }
    // The straight edges run between the corners, shortened by t at each end; edges of no area, on
    // a view no larger than its corners, are skipped.
    if (borderWidth > 0) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        const double b = borderWidth;
        const QRectF edges[] = {
            {t, 0, w - 2 * t, b},
            {t, h - b, w - 2 * t, b},
            {0, t, b, h - 2 * t},
            {w - b, t, b, h - 2 * t},
        };
        for (const QRectF& edge : edges)
            if (edge.width() > 0 && edge.height() > 0)
                painter.fillRect(edge, border);
    }
}

} // namespace quillet
