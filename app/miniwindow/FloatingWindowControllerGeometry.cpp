// The mini window's size and place: screens, placement, resizing, and the shape of the
// source.
#include "app/miniwindow/FloatingWindowController.h"

#include "app/miniwindow/FramePresenter.h"
#include "app/miniwindow/FrameView.h"
#include "app/miniwindow/MiniWindowPanel.h"
#include "app/sourcetracking/SourceWindowGeometry.h"
#include "core/placement/MiniWindowPlacement.h"
#include "core/placement/MiniWindowSizing.h"
#include "core/preferences/VindlePreferences.h"
#include "platform/qt/ScreenSpace.h"

namespace quillet {

namespace {

std::vector<Rect> framesOf(const std::vector<Screen>& screens) {
    std::vector<Rect> frames;
    for (const Screen& screen : screens)
        frames.push_back(screen.frame);
    return frames;
}

std::optional<Rect> visibleFrameOf(const std::optional<Screen>& screen) {
    return screen ? std::optional(screen->visibleFrame) : std::nullopt;
}

} // namespace

// Qt keeps the panel's geometry with y growing downwards from the primary screen's top; the
// conversion flips it about the primary screen's maximum y into screen space, where y grows
// upwards, and setPanelFrame below applies the inverse with the same value.
Rect FloatingWindowController::panelFrame() const {
    return ScreenSpace::fromQt(miniPanel->geometry(), services.screens.primaryMaxY());
}

void FloatingWindowController::setPanelFrame(const Rect& frame) {
    miniPanel->setGeometry(ScreenSpace::toQt(frame, services.screens.primaryMaxY()));
}

// A region pin looks up its own display by id and falls back to the main screen when that display
// is no longer listed; a window pin always gets the main screen.
std::optional<Screen> FloatingWindowController::initialScreen() const {
    if (region) {
        for (const Screen& screen : services.screens.screens())
            if (screen.id == region->displayID)
                return screen;
    }
    return services.screens.mainScreen();
}

// MiniWindowPlacement returns an index into framesOf(screens), which keeps the order of `screens`,
// so the index picks the matching Screen; with no overlap, or no screens at all, the main screen
// is used.
std::optional<Screen> FloatingWindowController::panelScreen() const {
    const auto screens = services.screens.screens();
    if (auto index = MiniWindowPlacement::screenIndexOverlapping(framesOf(screens), panelFrame()))
        return screens[*index];
    return services.screens.mainScreen();
}

std::optional<Screen> FloatingWindowController::preferredScreen() const {
    const auto screens = services.screens.screens();
    // The source's own screen is chosen only under the application-screen preference and when at
    // least one screen is listed; otherwise, or when no screen holds the source, the main screen
    // is used.
    if (VindlePreferences::effectiveDefaultScreen() ==
            VindlePreferences::defaultScreenOfApplication &&
        !screens.empty()) {
        Rect source;
        if (target) {
            source = target->frame;
        } else if (region->sourceWindow && region->relativeRect) {
            // relativeRect holds fractions of the source window's current frame: a frame at (100,
            // 200) sized 800×600 with fractions (0.25, 0.5, 0.5, 0.25) gives a source rectangle at
            // (300, 500) sized 400×150.
            const Rect frame =
                SourceWindowGeometry::frame(services.windowServer, *region->sourceWindow);
            const Rect& r = *region->relativeRect;
            source = {frame.x + r.x * frame.width, frame.y + r.y * frame.height,
                      r.width * frame.width, r.height * frame.height};
        } else {
            source = region->rect;
        }
        if (auto index = MiniWindowPlacement::screenIndexHolding(framesOf(screens), source,
                                                                 services.screens.primaryMaxY()))
            return screens[*index];
    }
    return services.screens.mainScreen();
}

// Only the origin changes; the panel keeps its size, and without any preferred screen it stays
// where it is.
void FloatingWindowController::place(const std::vector<Rect>& avoiding) {
    const auto screen = preferredScreen();
    if (!screen)
        return;
    const Rect frame = panelFrame();
    const Point origin = MiniWindowPlacement::placedOrigin(
        screen->visibleFrame, frame.size(), avoiding,
        MiniWindowPlacement::directionFromToken(VindlePreferences::miniWindowPlacement()));
    setPanelFrame(Rect::from(origin, frame.size()));
}

// The new height follows from the stored aspectRatio, and the panel screen's visible frame bounds
// the result, so the width reached can be smaller than the one asked for.
void FloatingWindowController::resize(double width) {
    setPanelFrame(MiniWindowSizing::resizedFrame(panelFrame(), width, aspectRatio,
                                                 visibleFrameOf(panelScreen())));
    updateControls();
    // A chosen size needs no settling.
    presenter->applyShownSize();
}

QRect FloatingWindowController::frameForResizeDrag(MiniWindowSizing::ResizeHandle handle,
                                                   const QRect& start, QPoint delta) const {
    const double primaryMaxY = services.screens.primaryMaxY();
    // Qt's y grows downwards, screen space's upwards.
    const Rect dragged = MiniWindowSizing::draggedFrame(ScreenSpace::fromQt(start, primaryMaxY),
                                                        handle, delta.x(), -delta.y(), aspectRatio);
    return ScreenSpace::toQt(dragged, primaryMaxY);
}

// After close the follower is not polled, so a tick already on its way does nothing.
void FloatingWindowController::pollSourceGeometry() {
    if (!closed)
        follower->poll();
}

void FloatingWindowController::applyContentSize(
    const SourceGeometryFollower::ContentSizeChange& change) {
    // The capture follows the source window's own size, not the region's share of it.
    capture->updateSourceSize(change.sourceSize, [this](const Status& updated) {
        if (updated || updated.error().code == ErrorCode::cancelled || closed)
            return;
        if (closeIfSourceGone())
            return;
        showError(message("更新画面尺寸失败：%@", updated.error().description));
    });
    // With the same shape the panel keeps its frame; only the capture needed the new size.
    if (!change.shapeChanged)
        return;
    // The stored ratio is what later resizes and resize drags keep.
    aspectRatio = MiniWindowSizing::contentAspectRatio(change.contentSize);
    setPanelFrame(MiniWindowSizing::frameForAspectRatioChange(
        panelFrame(), change.contentSize.width / change.contentSize.height,
        visibleFrameOf(panelScreen())));
    updateControls();
}

} // namespace quillet
