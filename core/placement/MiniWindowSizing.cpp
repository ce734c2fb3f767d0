/*
 * Computes a mini window's size for creation, for a chosen scale, for a change in the source's
 * shape and during an edge or corner drag. Every function first clamps the aspect ratio and then
 * derives the height as width / aspect, so only the width is ever chosen. When a visible frame is
 * given, screenBound caps that width. The functions that return a frame keep minX and set y to
 * maxY - height, which holds the top-left corner in place.
 */
#include "core/placement/MiniWindowSizing.h"

#include "core/geometry/AspectRatio.h"

#include <algorithm>

namespace quillet::MiniWindowSizing {

namespace {

// The widest panel of shape `aspect` that the visible frame less `margin` each way holds;
// nothing without a frame, or when the frame is no larger than the margin (a screen being
// reconfigured can report an empty one), which would give a panel of no size at all.
std::optional<double> screenBound(const std::optional<Rect>& visibleFrame, double margin,
                                  double aspect) {
    if (!visibleFrame)
        return std::nullopt;
    // The cap takes both directions into account. For a 1920×1080 frame, a margin of 48 and an
    // aspect of 16/9, it is min(1872, 1032 × 1.78 ≈ 1835) ≈ 1835.
    const double bound =
        std::min(visibleFrame->width - margin, (visibleFrame->height - margin) * aspect);
    // Written as !(bound > 0) so that NaN is also turned away.
    if (!(bound > 0))
        return std::nullopt;
    return bound;
}

} // namespace

double contentAspectRatio(Size sourceSize) {
    // The height is raised to at least 1 before dividing, so a source 0 high gives width / 1.
    return clampedAspectRatio(sourceSize.width / std::max(sourceSize.height, 1.0));
}

Size initialSize(Size sourceSize, double defaultWidth, const std::optional<Rect>& visibleFrame) {
    const double aspect = contentAspectRatio(sourceSize);
    double width = defaultWidth;
    // Only shrinks the width; nothing here raises it to minimumWidth.
    if (auto bound = screenBound(visibleFrame, initialScreenMargin, aspect))
        width = std::min(defaultWidth, *bound);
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
    const auto bound = screenBound(visibleFrame, resizeScreenMargin, aspect);
    // With no usable screen, 1280 is the cap.
    return std::min(atLeastMinimum, bound ? *bound : maximumWidth);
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
    const double maxWidth =
        screenBound(visibleFrame, resizeScreenMargin, aspect).value_or(current.width);
    // The width stays between 160 and the screen cap, and never grows past current.width. For
    // example, a 300-wide panel on a screen that allows 900 keeps 300.
    const double width = std::min(std::max(maxWidth, minimumWidth), current.width);
    const double height = width / aspect;
    return {current.minX(), current.maxY() - height, width, height};
}

Rect draggedFrame(const Rect& start, ResizeHandle handle, double dx, double dy,
                  double aspectRatio) {
    using Handle = ResizeHandle;
    const double aspect = clampedAspectRatio(aspectRatio);
    const bool left =
        handle == Handle::left || handle == Handle::topLeft || handle == Handle::bottomLeft;
    const bool right =
        handle == Handle::right || handle == Handle::topRight || handle == Handle::bottomRight;
    const bool top =
        handle == Handle::top || handle == Handle::topLeft || handle == Handle::topRight;
    const bool bottom =
        handle == Handle::bottom || handle == Handle::bottomLeft || handle == Handle::bottomRight;
    const Size minimum = minimumSize(aspect);
    // The smallest allowed width for this shape. For an aspect of 10, minimumSize is (160, 60), so
    // the floor is 60 × 10 = 600.
    double width = std::max(minimum.width, minimum.height * aspect);
    if (left || right)
        width = std::max(width, start.width + (left ? -dx : dx));
    // Screen space has y up: dragging the top edge up, or the bottom edge down, grows it.
    if (top || bottom)
        width = std::max(width, (start.height + (top ? dy : -dy)) * aspect);
    const double height = width / aspect;
    // A left handle keeps the right edge. A top handle keeps the bottom edge, so y stays at
    // start.minY(); every other handle keeps the top edge.
    const double x = left ? start.maxX() - width : start.minX();
    const double y = top ? start.minY() : start.maxY() - height;
    return {x, y, width, height};
}

} // namespace quillet::MiniWindowSizing
