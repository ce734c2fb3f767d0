#include "core/placement/MiniWindowSizing.h"

#include "core/geometry/AspectRatio.h"

#include <algorithm>

namespace quillet::MiniWindowSizing {

double contentAspectRatio(Size sourceSize) {
    return clampedAspectRatio(sourceSize.width / std::max(sourceSize.height, 1.0));
}

Size initialSize(Size sourceSize, double defaultWidth, const std::optional<Rect>& visibleFrame) {
    const double aspect = contentAspectRatio(sourceSize);
    double width = defaultWidth;
    if (visibleFrame) {
        width = std::min({defaultWidth, visibleFrame->width - initialScreenMargin,
                          (visibleFrame->height - initialScreenMargin) * aspect});
    }
    return {width, width / aspect};
}

Size minimumSize(double aspectRatio) {
    const double aspect = clampedAspectRatio(aspectRatio);
    return {minimumWidth, std::max(minimumWidth / aspect, minimumHeight)};
}

double resizedWidth(double requestedWidth, double aspectRatio,
                    const std::optional<Rect>& visibleFrame) {
    const double aspect = clampedAspectRatio(aspectRatio);
    const double atLeastMinimum = std::max(requestedWidth, minimumWidth);
    if (!visibleFrame)
        return std::min(atLeastMinimum, maximumWidth);
    return std::min({atLeastMinimum, visibleFrame->width - resizeScreenMargin,
                     (visibleFrame->height - resizeScreenMargin) * aspect});
}

Rect resizedFrame(const Rect& current, double requestedWidth, double aspectRatio,
                  const std::optional<Rect>& visibleFrame) {
    const double aspect = clampedAspectRatio(aspectRatio);
    const double width = resizedWidth(requestedWidth, aspect, visibleFrame);
    const double height = width / aspect;
    return {current.minX(), current.maxY() - height, width, height};
}

Rect frameForAspectRatioChange(const Rect& current, double newAspectRatio,
                               const std::optional<Rect>& visibleFrame) {
    const double aspect = clampedAspectRatio(newAspectRatio);
    double maxWidth = current.width;
    if (visibleFrame) {
        maxWidth = std::min(visibleFrame->width - resizeScreenMargin,
                            (visibleFrame->height - resizeScreenMargin) * aspect);
    }
    const double width = std::min(std::max(maxWidth, minimumWidth), current.width);
    const double height = width / aspect;
    return {current.minX(), current.maxY() - height, width, height};
}

Rect draggedFrame(const Rect& start, ResizeCorner corner, double dx, double dy,
                  double aspectRatio) {
    const double aspect = clampedAspectRatio(aspectRatio);
    const bool left = corner == ResizeCorner::topLeft || corner == ResizeCorner::bottomLeft;
    const bool top = corner == ResizeCorner::topLeft || corner == ResizeCorner::topRight;
    // Screen space has y up: dragging a top corner up, or a bottom corner down, grows it.
    const double widthFromX = start.width + (left ? -dx : dx);
    const double widthFromY = (start.height + (top ? dy : -dy)) * aspect;
    const Size minimum = minimumSize(aspect);
    const double width = std::max({widthFromX, widthFromY, minimum.width, minimum.height * aspect});
    const double height = width / aspect;
    const double x = left ? start.maxX() - width : start.minX();
    const double y = top ? start.minY() : start.maxY() - height;
    return {x, y, width, height};
}

} // namespace quillet::MiniWindowSizing
