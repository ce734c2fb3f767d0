// The enlarged preview of a mini window: when the pointer's rest on the mini window or the
// preview shows it and its leaving hides it, where it goes, and what it passes on to the
// source (a click brings the source forward, a scroll scrolls it).
//
// Every hover change starts from updatePreviewVisibility, which first drops what was scheduled
// and bumps previewRequestGeneration; a delayed show or hide carries the generation it was made
// for and does nothing when another came since, so only the latest request takes effect.
#include "app/miniwindow/FloatingWindowController.h"

#include "app/miniwindow/DelayedTask.h"
#include "app/miniwindow/FramePresenter.h"
#include "app/miniwindow/FrameView.h"
#include "app/miniwindow/MiniWindowPanel.h"
#include "app/miniwindow/MiniWindowView.h"
#include "app/preview/PreviewWindowController.h"
#include "app/sourcetracking/SourceWindowGeometry.h"
#include "core/placement/MiniWindowPlacement.h"
#include "core/preferences/VindlePreferences.h"

#include <chrono>
#include <cmath>
#include <vector>

namespace quillet {

namespace {

std::chrono::milliseconds delayOf(double seconds) {
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(seconds * 1000)));
}

// A source thinner than this (a window shaded or squeezed to a line) has nothing to enlarge.
constexpr double minimumPreviewedSide = 2;

} // namespace

bool FloatingWindowController::isPreviewVisible() const {
    return previewController && previewController->isVisible();
}

void FloatingWindowController::previewHoverChanged(PreviewHoverSurface surface, bool hovering) {
    if (closed)
        return;
    previewHover.hoverChanged(surface, hovering);
    updatePreviewVisibility();
}

void FloatingWindowController::cancelPendingPreviewTransitions() {
    ++previewRequestGeneration;
    pendingPreviewShow.reset();
    pendingPreviewHide.reset();
}

void FloatingWindowController::updatePreviewVisibility() {
    cancelPendingPreviewTransitions();
    if (closed)
        return;
    const bool enabled = VindlePreferences::previewOnHoverEnabled();
    const bool visible = isPreviewVisible();
    // The session is asked only when a show is about to be scheduled.
    double delay = 0;
    if (enabled && previewHover.isHovering() && !visible)
        delay = previewDelayForHover ? previewDelayForHover() : VindlePreferences::previewDelay();
    const PreviewVisibilityStep step = previewHover.nextStep(enabled, visible, delay);

    const std::uint64_t generation = previewRequestGeneration;
    using Action = PreviewVisibilityStep::Action;
    switch (step.action) {
    case Action::keep:
        return;
    case Action::hideNow:
        hidePreview();
        return;
    case Action::show:
        if (step.delay <= 0) {
            showPreviewTask(generation, 0);
            return;
        }
        pendingPreviewShow =
            std::make_unique<DelayedTask>(delayOf(step.delay), [this, generation, d = step.delay] {
                showPreviewTask(generation, d);
            });
        return;
    case Action::hideLater:
        pendingPreviewHide = std::make_unique<DelayedTask>(
            delayOf(step.delay), [this, generation] { hidePreviewTask(generation); });
        return;
    }
}

void FloatingWindowController::showPreviewTask(std::uint64_t generation, double delay) {
    if (closed || generation != previewRequestGeneration || !previewHover.isHovering())
        return;
    // May destroy the task that runs this; nothing of it is used below.
    pendingPreviewShow.reset();
    const auto frame = previewTargetFrame();
    // No screen to show it on.
    if (!frame)
        return;
    // One read of the source window serves both checks: each costs an X round trip.
    const auto shown = shownSourceRect();
    if (shown && (shown->width < minimumPreviewedSide || shown->height < minimumPreviewedSide))
        return;
    if (!previewController)
        makePreview();
    if (lastImage)
        previewController->view().frameView().showImage(*lastImage);
    if (onPreviewWillShow)
        onPreviewWillShow();
    previewController->show(*frame, delay > 0);
    previewSourceScreen = screenHolding(shown);
    // Frames come at the preview's size from now on, the mini window's from the same grab.
    previewPresenter->applyShownSize();
}

void FloatingWindowController::hidePreviewTask(std::uint64_t generation) {
    if (closed || generation != previewRequestGeneration || previewHover.isHovering())
        return;
    pendingPreviewHide.reset();
    hidePreview();
}

void FloatingWindowController::hidePreview() {
    if (!previewController)
        return;
    if (previewController->isVisible() && onPreviewDidHide)
        onPreviewDidHide();
    previewController->hide();
    previewPresenter->releaseShownSize();
}

void FloatingWindowController::makePreview() {
    previewController = std::make_unique<PreviewWindowController>(PreviewWindowServices{
        .screens = services.screens,
        .floatingPanels = services.floatingPanels,
        .motionPreference = services.motionPreference,
        .compositorRunning = services.compositorRunning,
    });
    previewController->panel().setWindowTitle(panelTitle());
    // The preview is this controller's own: the callbacks never outlive it.
    previewController->setOnHoverChanged(
        [this](bool hovering) { previewHoverChanged(PreviewHoverSurface::preview, hovering); });
    previewController->setOnActivateRequested([this] { restoreOriginalToPreview(false); });
    previewController->setOnScrollRequested(
        [this](ScrollDelta delta, Point at) { forwardScroll(delta, at); });
    previewPresenter = std::make_unique<FramePresenter>(previewController->view().frameView(),
                                                        *capture, FrameConsumer::preview);
    previewPresenter->setFrameRate(currentFrameRate());
    capture->onPreviewFrame = [this](const QImage& image) {
        previewPresenter->frameArrived(image);
    };
}

void FloatingWindowController::closePreview() {
    if (!previewController)
        return;
    if (previewController->isVisible() && onPreviewDidHide)
        onPreviewDidHide();
    previewController->hide();
    capture->onPreviewFrame = nullptr;
    capture->setShownSize(FrameConsumer::preview, std::nullopt);
    // The presenter draws into the preview's view: it goes first.
    previewPresenter.reset();
    previewController.reset();
}

void FloatingWindowController::followPanelWithPreview() {
    if (!previewController)
        return;
    if (const auto frame = previewTargetFrame())
        previewController->setFrame(*frame);
}

std::optional<DisplayId>
FloatingWindowController::screenHolding(const std::optional<Rect>& shown) const {
    if (!shown)
        return std::nullopt;
    const auto screens = services.screens.screens();
    std::vector<Rect> frames;
    for (const Screen& screen : screens)
        frames.push_back(screen.frame);
    const auto index =
        MiniWindowPlacement::screenIndexHolding(frames, *shown, services.screens.primaryMaxY());
    return index ? std::optional(screens[*index].id) : std::nullopt;
}

bool FloatingWindowController::previewLostItsSource() const {
    const auto shown = shownSourceRect();
    if (!shown)
        return false;
    if (shown->width < minimumPreviewedSide || shown->height < minimumPreviewedSide)
        return true;
    return previewSourceScreen && screenHolding(shown) != previewSourceScreen;
}

void FloatingWindowController::reconcilePreviewHoverState() {
    if (closed)
        return;
    // The preview goes with a source that shrank to a sliver or moved to another display, and
    // stays away, as after Escape, until the pointer has left both windows.
    if (isPreviewVisible() && previewLostItsSource())
        dismissPreview();
    const auto pointer = services.screens.pointerLocation();
    if (!pointer)
        return;
    const bool inMiniWindow = miniPanel->isVisible() && panelFrame().contains(*pointer);
    const bool inPreview = isPreviewVisible() && previewController->frame().contains(*pointer);
    if (!previewHover.reconcile(inMiniWindow, inPreview))
        return;
    miniWindowView->setToolbarVisible(inMiniWindow);
    updatePreviewVisibility();
}

void FloatingWindowController::yieldPreview() {
    cancelPendingPreviewTransitions();
    previewHover.clearHovering();
    miniWindowView->setToolbarVisible(false);
    hidePreview();
}

void FloatingWindowController::dismissPreview() {
    cancelPendingPreviewTransitions();
    if (!isPreviewVisible())
        return;
    previewHover.dismissByEscape();
    cancelPendingPreviewTransitions();
    miniWindowView->setToolbarVisible(false);
    hidePreview();
}

std::optional<Rect> FloatingWindowController::shownSourceRect() const {
    if (target) {
        // A window is captured without its decorations: the picture is its client area.
        if (const auto info = SourceWindowGeometry::windowInfo(services.windowServer, target->id))
            return info->contentFrame;
        return std::nullopt;
    }
    if (!region->sourceWindow)
        return std::nullopt;
    if (!region->relativeRect)
        return region->rect;
    const Rect frame = SourceWindowGeometry::frame(services.windowServer, *region->sourceWindow);
    const Rect& r = *region->relativeRect;
    return Rect{frame.x + r.x * frame.width, frame.y + r.y * frame.height, r.width * frame.width,
                r.height * frame.height};
}

void FloatingWindowController::forwardScroll(ScrollDelta delta, Point at) {
    const auto& source = sourceWindow();
    if (closed || !source || !services.eventPoster)
        return;
    const auto shown = shownSourceRect();
    if (!shown || shown->isEmpty())
        return;
    const Point location{shown->x + shown->width * at.x, shown->y + (1 - at.y) * shown->height};
    // A source that went away is noticed by the geometry poll; a client that ignores synthetic
    // wheel events just does not scroll. Neither is worth a word here.
    (void)services.eventPoster->postScroll(source->id, location, delta);
}

} // namespace quillet
