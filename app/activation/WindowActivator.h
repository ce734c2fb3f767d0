// Brings a pinned window's application to the front and, when asked, moves and resizes the
// window into a rectangle, through the accessibility service. Holds no state of its own.
// Main thread only.
#pragma once

#include "core/geometry/Rect.h"
#include "platform/Accessibility.h"
#include "platform/Screens.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

#include <optional>

namespace quillet {

// The running application that owns a window, and the window's accessibility element.
struct AccessibilityContext {
    ApplicationRecord runningApplication;
    WindowId window = 0;
};

class WindowActivator {
public:
    WindowActivator(Accessibility& accessibility, Workspace& workspace, Screens& screens);

    // Nothing without window control, when the owning application is not running, or when
    // the application no longer has the window. The element is the window id itself, so
    // another window of the application is never chosen in its place.
    std::optional<AccessibilityContext> accessibilityContext(const WindowRecord& window);

    // Moves the window's outer frame to `rect` (screen space: bottom-left origin), then
    // resizes it. Nothing without a screen; failures are ignored.
    void fit(WindowId window, const Rect& rect);

    // Brings the application forward, restores the window when minimised, fits it to
    // `target` when given, and raises it. False, with nothing done, when there is no
    // accessibility context.
    bool activate(const WindowRecord& window, std::optional<Rect> target = std::nullopt);

    // The focus-mode minimise: true only when the window could be asked to minimise.
    bool minimize(const WindowRecord& window);

private:
    Accessibility& accessibility;
    Workspace& workspace;
    Screens& screens;
};

} // namespace quillet
