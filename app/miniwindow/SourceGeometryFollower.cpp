#include "app/miniwindow/SourceGeometryFollower.h"

#include "app/sourcetracking/SourceWindowGeometry.h"
#include "app/sourcetracking/SourceWindowLifetimeMonitor.h"
#include "core/sourcetracking/SourceWindowBounds.h"

#include <algorithm>
#include <cmath>

namespace quillet {

namespace {

// Changes within a point are noise from the window server, not a new size.
constexpr double sizeTolerance = 1;
// Smaller changes of shape leave the panel as it is.
constexpr double aspectTolerance = 0.002;

// What the mini window shows at first: the window's client area, the region's share of its
// source window's outer frame, or the region itself.
Size capturedContentSize(WindowServer& windowServer, const std::optional<WindowRecord>& target,
                         const std::optional<ScreenRegion>& region) {
    if (target) {
        if (auto info = SourceWindowGeometry::windowInfo(windowServer, target->id))
            if (auto content = usableWindowBounds(info->contentFrame))
                return content->size();
        return SourceWindowGeometry::frame(windowServer, *target).size();
    }
    if (region->sourceWindow && region->relativeRect) {
        const Size window = SourceWindowGeometry::frame(windowServer, *region->sourceWindow).size();
        return {window.width * region->relativeRect->width,
                window.height * region->relativeRect->height};
    }
    return region->rect.size();
}

} // namespace

SourceGeometryFollower::SourceGeometryFollower(const MiniWindowServices& services,
                                               const std::optional<WindowRecord>& target,
                                               const std::optional<ScreenRegion>& region)
    : windowServer(services.windowServer), target(target), region(region),
      content(capturedContentSize(services.windowServer, target, region)) {
    if (const auto& source = sourceWindow()) {
        lifetime = std::make_unique<SourceWindowLifetimeMonitor>(
            *source, SourceWindowServices{services.windowServer, services.accessibility,
                                          services.workspace, services.lookups});
    }
    timer.setInterval(pollInterval);
    QObject::connect(&timer, &QTimer::timeout, &timer, [this] { poll(); });
}

SourceGeometryFollower::~SourceGeometryFollower() = default;

const std::optional<WindowRecord>& SourceGeometryFollower::sourceWindow() const {
    return target ? target : region->sourceWindow;
}

std::optional<WindowInfo> SourceGeometryFollower::sourceInfo() const {
    const auto& source = sourceWindow();
    if (!source)
        return std::nullopt;
    return SourceWindowGeometry::windowInfo(windowServer, source->id);
}

void SourceGeometryFollower::start() {
    if (!timer.isActive())
        timer.start();
}

void SourceGeometryFollower::stop() {
    timer.stop();
    if (lifetime)
        lifetime->stop();
}

bool SourceGeometryFollower::sourceIsGone() {
    return sourceIsGone(sourceInfo());
}

bool SourceGeometryFollower::sourceIsGone(const std::optional<WindowInfo>& info) {
    if (!lifetime)
        return false;
    if (lifetime->presence(info.has_value()) == SourceWindowPresence::missing)
        return true;
    lifetime->refreshBinding();
    return false;
}

void SourceGeometryFollower::poll() {
    // One lookup of the source window per poll serves both its presence and its bounds: with
    // many mini windows each of these is a round trip to the window server four times a
    // second.
    const std::optional<WindowInfo> info = sourceInfo();
    if (sourceIsGone(info)) {
        if (onSourceGone)
            onSourceGone();
        return;
    }
    std::optional<Rect> liveFrame;
    std::optional<Rect> liveCaptured;
    if (info && info->isOnScreen) {
        liveFrame = usableWindowBounds(info->frame);
        // A whole window is captured without its decorations; a region is cut from the
        // outer frame.
        liveCaptured = usableWindowBounds(target ? info->contentFrame : info->frame);
    }
    synchronize(liveCaptured);

    if (!sourceWindow())
        offscreenCount = 0;
    else
        offscreenCount = liveFrame ? 0 : offscreenCount + 1;
    if (onPolled)
        onPolled();
}

void SourceGeometryFollower::synchronize(std::optional<Rect> liveBounds) {
    if (!sourceWindow())
        return;
    const auto reported =
        sizeTracker.update(liveBounds ? std::optional(liveBounds->size()) : std::nullopt);
    if (!reported)
        return;

    Size newSize = *reported;
    if (region) {
        newSize = region->relativeRect ? Size{reported->width * region->relativeRect->width,
                                              reported->height * region->relativeRect->height}
                                       : region->rect.size();
    }
    if (!(newSize.width > 0) || !(newSize.height > 0))
        return;
    if (std::abs(newSize.width - content.width) <= sizeTolerance &&
        std::abs(newSize.height - content.height) <= sizeTolerance)
        return;

    const double newAspect = newSize.width / newSize.height;
    const double oldAspect = content.width / std::max(content.height, 1.0);
    content = newSize;
    if (onContentSizeChanged)
        onContentSizeChanged({.sourceSize = *reported,
                              .contentSize = newSize,
                              .shapeChanged = std::abs(newAspect - oldAspect) > aspectTolerance});
}

} // namespace quillet
