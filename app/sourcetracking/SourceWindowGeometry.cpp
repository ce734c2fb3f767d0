/*
 * Reads one window's entry from the window server and turns it into bounds. windowInfo is the
 * single lookup the other two build on: frame falls back to the record's own frame, and liveFrame
 * returns nothing.
 */
#include "app/sourcetracking/SourceWindowGeometry.h"

#include "core/sourcetracking/SourceWindowBounds.h"

namespace quillet {

std::optional<WindowInfo> SourceWindowGeometry::windowInfo(WindowServer& windowServer,
                                                           WindowId id) {
    auto info = windowServer.windowInfo(id);
    // Rejects a failed read, an empty answer, and an entry that carries a different id.
    if (!info || !*info || (*info)->id != id)
        return std::nullopt;
    return **info;
}

Rect SourceWindowGeometry::frame(WindowServer& windowServer, const WindowRecord& window) {
    // Falls back to window.frame both when the window is not listed and when usableWindowBounds
    // rejects its frame.
    if (auto info = windowInfo(windowServer, window.id))
        if (auto bounds = usableWindowBounds(info->frame))
            return *bounds;
    return window.frame;
}

std::optional<Rect> SourceWindowGeometry::liveFrame(WindowServer& windowServer,
                                                    const WindowRecord& window) {
    auto info = windowInfo(windowServer, window.id);
    if (!info || !info->isOnScreen)
        return std::nullopt;
    // An on-screen window still gives nothing if its frame is unusable.
    return usableWindowBounds(info->frame);
}

} // namespace quillet
