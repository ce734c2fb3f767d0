/*
 * Drives one preview panel through showing and hiding, choosing between a fade-in animation and an
 * immediate show. The fade is a QPropertyAnimation parented to the panel and deleted when it
 * stops, so the `fade` QPointer turns null by itself and every use checks it first. Frames are
 * converted between Qt geometry and screen space using the primary screen's maximum Y.
 */
#include "app/preview/PreviewWindowController.h"

#include "app/catalog/WindowPresentationLevels.h"
#include "platform/qt/ScreenSpace.h"

#include <cstdio>

namespace quillet {

PreviewWindowController::PreviewWindowController(PreviewWindowServices previewServices)
    : services(std::move(previewServices)),
      previewPanel(std::make_unique<InteractivePreviewPanel>()),
      previewView(new InteractivePreviewView) {
    previewPanel->setContentView(previewView);
    if (services.floatingPanels) {
        // A panel that could not be configured is only logged; the preview is still built and
        // used.
        if (auto configured = services.floatingPanels->configurePanel(windowId()); !configured)
            std::fprintf(stderr,
                         "quillet: the preview may take the focus or show in the "
                         "taskbar: %s\n",
                         configured.error().description.c_str());
    }
}

PreviewWindowController::~PreviewWindowController() {
    // Stopping the animation makes Qt delete it (DeleteWhenStopped), so none keeps changing the
    // opacity while the panel is destroyed.
    if (fade)
        fade->stop();
}

WindowId PreviewWindowController::windowId() const {
    // winId() makes Qt create the native window if it has none yet.
    return static_cast<WindowId>(previewPanel->winId());
}

bool PreviewWindowController::isVisible() const {
    return previewPanel->isVisible();
}

bool PreviewWindowController::isFading() const {
    // A finished fade has deleted itself, so the QPointer is null and this is false.
    return fade && fade->state() == QAbstractAnimation::Running;
}

Rect PreviewWindowController::frame() const {
    return ScreenSpace::fromQt(previewPanel->geometry(), services.screens.primaryMaxY());
}

void PreviewWindowController::setFrame(const Rect& frame) {
    previewPanel->setGeometry(ScreenSpace::toQt(frame, services.screens.primaryMaxY()));
}

bool PreviewWindowController::shouldFade() const {
    // Reduced motion wins over a running compositor.
    if (services.motionPreference && services.motionPreference->shouldReduceMotion())
        return false;
    // A missing compositorRunning callback counts as no compositor, so no fade.
    return services.compositorRunning && services.compositorRunning();
}

void PreviewWindowController::show(const Rect& frame, bool animated) {
    // An already visible panel is neither moved nor faded again.
    if (isVisible())
        return;
    setFrame(frame);
    if (fade)
        fade->stop();
    if (animated && shouldFade()) {
        // Opacity is set to 0 before the panel is ordered front, so its first visible frame is not
        // fully opaque.
        previewPanel->setWindowOpacity(0);
        WindowPresentationLevels::orderFront(*previewPanel);
        fade = new QPropertyAnimation(previewPanel.get(), "windowOpacity", previewPanel.get());
        // 120 ms, from fadeDuration.
        fade->setDuration(static_cast<int>(fadeDuration.count()));
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        // Qt deletes the animation when it ends, which clears `fade`.
        fade->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
    // Resets the opacity, so an earlier fade never leaves an instant show partly transparent.
    previewPanel->setWindowOpacity(1);
    WindowPresentationLevels::orderFront(*previewPanel);
}

void PreviewWindowController::hide() {
    if (fade)
        fade->stop();
    previewPanel->hide();
    // A fade stopped halfway leaves the opacity in between; restoring 1 keeps the next instant
    // show opaque.
    previewPanel->setWindowOpacity(1);
}

void PreviewWindowController::setOnHoverChanged(std::function<void(bool)> callback) {
    // Each setter replaces the view's previous callback.
    previewView->onHoverChanged = std::move(callback);
}

void PreviewWindowController::setOnActivateRequested(std::function<void()> callback) {
    previewView->onActivateRequested = std::move(callback);
}

void PreviewWindowController::setOnScrollRequested(
    std::function<void(ScrollDelta, Point)> callback) {
    previewView->onScrollRequested = std::move(callback);
}

} // namespace quillet
