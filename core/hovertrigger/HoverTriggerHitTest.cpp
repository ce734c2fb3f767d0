/*
 * Finds the window whose top-right client corner the pointer is in. candidate walks the list front
 * to back and skips the ignored window, looked-through windows, windows not under the point, and
 * display-covering notifications. The first window left decides the result, and one of our own
 * ends the search with nothing. That window must then be eligible, meet the minimum size and have
 * the point inside its corner area.
 */
#include "core/hovertrigger/HoverTriggerHitTest.h"

#include "core/catalog/PinnableWindowPolicy.h"
#include "core/hovertrigger/HoverTriggerLookThrough.h"

#include <algorithm>
#include <cmath>

namespace quillet::HoverTriggerHitTest {

namespace {

bool withinTolerance(double a, double b) {
    const double difference = a - b;
    // A NaN or infinite difference fails isfinite, so non-finite edges never count as covering a
    // display.
    return std::isfinite(difference) && std::abs(difference) <= displayCoverTolerance;
}

bool coversADisplay(const Rect& bounds, std::span<const Rect> displayBounds) {
    return std::ranges::any_of(displayBounds, [&](const Rect& display) {
        // Empty or non-finite displays are skipped, and all four edges must match within the
        // tolerance.
        return !display.isEmpty() && display.isFinite() &&
               withinTolerance(bounds.minX(), display.minX()) &&
               withinTolerance(bounds.minY(), display.minY()) &&
               withinTolerance(bounds.maxX(), display.maxX()) &&
               withinTolerance(bounds.maxY(), display.maxY());
    });
}

bool isEligible(const HoverTriggerWindow& window) {
    // A known eligibility always wins; only when it is unknown does the type's application-window
    // flag decide.
    if (window.isEligibleForPinning)
        return *window.isEligibleForPinning;
    return hoverTriggerTraits(window.type).isApplicationWindow;
}

bool isLargeEnough(const Rect& bounds) {
    return bounds.width >= PinnableWindowPolicy::minimumWidth &&
           bounds.height >= PinnableWindowPolicy::minimumHeight;
}

// Measured on the client area: the window manager's buttons on the title bar stay clear.
Rect cornerArea(const Rect& client, bool expanded) {
    const Size size = expanded ? expandedCornerSize : cornerSize;
    // In window-server space the client's minY is its top edge. Example: client {100, 130, 800,
    // 600} without expansion gives {820, 130, 80, 48}.
    return {client.maxX() - size.width, client.minY(), size.width, size.height};
}

} // namespace

std::optional<HoverTriggerWindow> candidate(Point point,
                                            std::span<const HoverTriggerWindow> windows,
                                            std::int64_t ownPID,
                                            std::optional<std::uint32_t> ignoring, bool expanded,
                                            std::span<const Rect> displayBounds) {
    const HoverTriggerWindow* found = nullptr;
    for (const HoverTriggerWindow& window : windows) {
        const HoverTriggerCoverage coverage = hoverTriggerCoverage(window);
        // When `ignoring` is empty the comparison is false, so no window is skipped for it.
        if (window.id == ignoring || coverage == HoverTriggerCoverage::lookedThrough ||
            !window.bounds.contains(point))
            continue;
        // Our own windows (mini windows, previews, overlays) block the button; nothing beneath
        // them is considered.
        if (window.ownerPID == ownPID)
            return std::nullopt;
        // A notification that does not cover a display falls through and blocks like any other
        // window.
        if (coverage == HoverTriggerCoverage::lookedThroughWhenCoveringADisplay &&
            coversADisplay(window.bounds, displayBounds))
            continue;
        found = &window;
        break;
    }
    // The checks run only on the first window that blocks. If it fails any of them the result is
    // nothing, even when a window behind it would pass.
    if (found == nullptr || !isEligible(*found) || !isLargeEnough(found->bounds) ||
        !cornerArea(found->clientBounds, expanded).contains(point))
        return std::nullopt;
    return *found;
}

} // namespace quillet::HoverTriggerHitTest
