// The current bounds of a pinned source window, read from the window server. Main thread;
// each call is one lookup of that one window.
#pragma once

#include "core/geometry/Rect.h"
#include "platform/WindowServer.h"

#include <optional>

namespace quillet {

class SourceWindowGeometry {
public:
    SourceWindowGeometry() = delete;

    // The window's bounds now; the record's own frame when the window server has no usable
    // bounds for it.
    static Rect frame(WindowServer& windowServer, const WindowRecord& window);
    // The bounds while the window is on screen; nothing while it is minimised, on another
    // desktop, gone, or its bounds are unusable.
    static std::optional<Rect> liveFrame(WindowServer& windowServer, const WindowRecord& window);
    // The window server's entry for the window, on screen or not; nothing when it is gone or
    // the list cannot be read.
    static std::optional<WindowInfo> windowInfo(WindowServer& windowServer, WindowId id);
};

} // namespace quillet
