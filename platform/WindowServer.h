// The window server: the list of top-level windows, front to back, with their frames and
// owners, the shareable-window records built from it, and application icons.
// When the window list cannot be read (no X connection, the window manager publishes no
// client list) the list calls fail with ErrorCode::unavailable; a window that vanished is
// simply absent, never an error.
//
// Threads: every call may block for X round trips (a few milliseconds). Calls are safe from
// any thread, so the catalog and the source-window lookup can run them off the main thread;
// observeWindowListChanges is the exception, made and ended on the main thread.
#pragma once

#include "core/common/Result.h"
#include "core/geometry/Rect.h"
#include "core/pinmemory/WindowIdentity.h"
#include "platform/Identifiers.h"
#include "platform/PixelImage.h"
#include "platform/Subscription.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillet {

// One entry of the window list (the window server's own view of a window).
struct WindowInfo {
    WindowId id = 0;
    // Outer frame (decorations included) in window-server space.
    Rect frame = {};
    // Mapped, not hidden and on the current desktop.
    bool isOnScreen = false;
    // 0 for normal application windows (normal, dialog and utility types); other kinds of
    // window (docks, desktops, menus, tooltips, notifications) have other values.
    int layer = 0;
    double alpha = 1.0;
    // 0 when the window does not say which process owns it.
    ProcessId ownerPid = 0;
    std::optional<std::string> ownerName = {};
    std::optional<std::string> title = {};
    // The client area, inside the decorations and the X border, in window-server space: what
    // a capture of the whole window shows. Equal to `frame` for an undecorated window.
    Rect contentFrame = {};

    friend bool operator==(const WindowInfo&, const WindowInfo&) = default;
};

// The application that owns a shareable window.
struct ApplicationRecord {
    ProcessId pid = 0;
    std::string name = {};
    std::optional<std::string> bundleIdentifier = {};

    friend bool operator==(const ApplicationRecord&, const ApplicationRecord&) = default;
};

// A window that may be captured: what mini windows, the activator and the source tracking
// take as input.
struct WindowRecord {
    WindowId id = 0;
    // In window-server space.
    Rect frame = {};
    std::optional<std::string> title = {};
    std::optional<ApplicationRecord> owningApplication = {};
    bool isOnScreen = false;

    friend bool operator==(const WindowRecord&, const WindowRecord&) = default;
};

enum class WindowListScope {
    // On-screen windows only, desktop and dock windows left out.
    onScreen,
    // Every top-level window the window manager manages, including minimised ones and those
    // on other desktops.
    all,
};

class WindowServer {
public:
    virtual ~WindowServer() = default;

    // Front to back.
    virtual Result<std::vector<WindowInfo>> windowList(WindowListScope scope) = 0;
    // The entry of one window, on screen or not; nothing when the window no longer exists.
    virtual Result<std::optional<WindowInfo>> windowInfo(WindowId id) = 0;

    // Windows that can be captured, front to back, desktop windows left out. With
    // `onScreenOnly`, windows that are minimised or on another desktop are left out too.
    virtual Result<std::vector<WindowRecord>> shareableWindows(bool onScreenOnly) = 0;
    // The shareable record of one window, on screen or not; nothing when it no longer exists.
    virtual Result<std::optional<WindowRecord>> shareableWindow(WindowId id) = 0;

    // Each window's own icon, scaled to fit `pixelSize` x `pixelSize`, in the order given:
    // nothing for a window that has none or no longer exists. Reads no window list, so a
    // caller that has one pays a round trip per handful of windows, not a list per window.
    virtual std::vector<std::optional<PixelImage>> windowIcons(std::span<const WindowId> ids,
                                                               int pixelSize) = 0;
    // What each window says about itself (application, role, title), in the order given:
    // nothing for a window that no longer exists. Reads no window list; the requests for all
    // the windows go out before the first answer is awaited.
    virtual std::vector<std::optional<WindowIdentity>>
    windowIdentities(std::span<const WindowId> ids) = 0;

    // Calls `onChange` on the main thread after a window joined or left the window list, or a
    // listed window changed what windowIdentities reads from it (a new title, most often).
    // Changes that come together (in one turn of the event loop) make one call. Fails with
    // unavailable when changes cannot be watched.
    virtual Result<std::unique_ptr<Subscription>>
    observeWindowListChanges(std::function<void()> onChange) = 0;
};

} // namespace quillet
