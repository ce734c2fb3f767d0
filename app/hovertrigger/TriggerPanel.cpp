#include "app/hovertrigger/TriggerPanel.h"

#include "app/catalog/WindowPresentationLevels.h"
#include "app/overlay/OverlayShape.h"
#include "platform/MotionPreference.h"
#include "platform/OverlayWindows.h"

#include <QPainterPath>

#include <cmath>
#include <cstdio>

namespace quillet {

namespace {

QRectF buttonArea() {
    return {QPointF(TriggerPanel::margin, TriggerPanel::margin), TriggerPanel::buttonSize};
}

// A vanished window is no news; anything else is worth a line.
void report(const Status& status, const char* what) {
    if (!status && status.error().code != ErrorCode::notFound)
        std::fprintf(stderr, "quillet: the pin button's %s could not be set: %s\n", what,
                     status.error().description.c_str());
}

} // namespace

TriggerPanel::TriggerPanel(OverlayWindows& overlayWindows, MotionPreference* motionPreference,
                           std::function<bool()> compositorRunning)
    : overlays(overlayWindows), motion(motionPreference),
      compositorRunning(std::move(compositorRunning)),
      triggerView(std::make_unique<TriggerView>(buttonArea())) {
    TriggerView& view = *triggerView;
    WindowPresentationLevels::setOverlayLevel(view, WindowPresentationLevels::pinButton);
    view.setAttribute(Qt::WA_ShowWithoutActivating);
    view.setFocusPolicy(Qt::NoFocus);
    view.setFixedSize(int(std::ceil(buttonSize.width())) + 2 * margin,
                      int(std::ceil(buttonSize.height())) + 2 * margin);
    view.setWindowTitle(QStringLiteral("Quillet"));
    view.onPress = [this] {
        if (onPress)
            onPress();
    };
    view.onClick = [this] {
        if (onClick)
            onClick();
    };
    // The native window exists from here on, so its shape is set before it first shows.
    view.winId();
    applyShape();
}

TriggerPanel::~TriggerPanel() {
    if (opacityAnimation)
        opacityAnimation->stop();
}

bool TriggerPanel::hasCompositor() const {
    return compositorRunning && compositorRunning();
}

bool TriggerPanel::animates() const {
    return hasCompositor() && !(motion && motion->shouldReduceMotion());
}

void TriggerPanel::applyShape() {
    const qreal ratio = triggerView->devicePixelRatioF();
    // The picture's tile lies one point inside its image; cut along the tile itself, so no
    // half-transparent edge pixel shows black where nothing can blend it.
    const QRectF tile = buttonArea().adjusted(1, 1, -1, -1);
    const qreal radius = 0.21 * std::min(tile.width(), tile.height());
    QPainterPath outline;
    outline.addRoundedRect(tile, radius, radius);
    const auto button = OverlayShape::rects(OverlayShape::region(outline, ratio));
    report(overlays.setInputArea(windowId(), button), "input area");
    report(
        overlays.setVisibleArea(windowId(), hasCompositor() ? std::nullopt : std::optional(button)),
        "outline");
    triggerView->setShadowVisible(hasCompositor());
}

bool TriggerPanel::isVisible() const {
    return triggerView->isVisible();
}

void TriggerPanel::show() {
    triggerView->applyAppearance();
    // A fading button is on its way out: showing it again brings it back.
    if (isVisible() && !fading)
        return;
    const bool wasFading = fading;
    ++generation;
    fading = false;
    if (opacityAnimation)
        opacityAnimation->stop();
    triggerView->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // The compositing manager may have come or gone since the last time.
    applyShape();
    if (!animates()) {
        triggerView->setWindowOpacity(1);
        WindowPresentationLevels::orderFront(*triggerView);
        return;
    }
    const qreal from = wasFading ? triggerView->windowOpacity() : 0.0;
    triggerView->setWindowOpacity(from);
    WindowPresentationLevels::orderFront(*triggerView);
    auto* animation = new QPropertyAnimation(triggerView.get(), "windowOpacity", this);
    animation->setDuration(showMilliseconds);
    animation->setStartValue(from);
    animation->setEndValue(1.0);
    opacityAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    triggerView->pulse();
}

void TriggerPanel::hide() {
    if (!isVisible() && !fading && !triggerView->isPressing())
        return;
    ++generation;
    fading = false;
    if (opacityAnimation)
        opacityAnimation->stop();
    triggerView->resetPresentation();
    triggerView->hide();
    triggerView->setWindowOpacity(1);
}

void TriggerPanel::fadeOut() {
    if (!isVisible() || fading)
        return;
    if (!animates()) {
        hide();
        return;
    }
    const std::uint64_t fadeGeneration = ++generation;
    fading = true;
    // A fading button is no longer there to be clicked: clicks reach the window below.
    triggerView->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    report(overlays.setInputArea(windowId(), {}), "input area");
    if (opacityAnimation)
        opacityAnimation->stop();
    auto* animation = new QPropertyAnimation(triggerView.get(), "windowOpacity", this);
    animation->setDuration(fadeMilliseconds);
    animation->setStartValue(triggerView->windowOpacity());
    animation->setEndValue(0.0);
    connect(animation, &QPropertyAnimation::finished, this, [this, fadeGeneration] {
        // A show or hide since then wins.
        if (generation == fadeGeneration)
            hide();
    });
    opacityAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void TriggerPanel::placeButton(QPointF topLeft) {
    triggerView->move(int(std::lround(topLeft.x())) - margin,
                      int(std::lround(topLeft.y())) - margin);
}

QRectF TriggerPanel::buttonGeometry() const {
    return {QPointF(triggerView->pos()) + QPointF(margin, margin), buttonSize};
}

WindowId TriggerPanel::windowId() const {
    return static_cast<WindowId>(triggerView->winId());
}

} // namespace quillet
