// Reading and changing other applications' windows: position, size, title, minimised state,
// raising, the focused window of an application, and destruction notices. The element is the
// window id itself. When the service is unavailable (no window manager that honours EWMH)
// isTrusted() is false and every call fails with ErrorCode::unavailable; a window that has
// vanished fails with notFound, which is a normal result.
//
// Threads: calls may block for X round trips and are safe from any thread (the source-window
// lookup runs them on its worker). Destruction and placement callbacks arrive on the main
// thread.
#pragma once

#include "core/common/Result.h"
#include "core/geometry/Point.h"
#include "core/geometry/Size.h"
#include "core/sourcetracking/SourceWindowState.h"
#include "platform/Identifiers.h"
#include "platform/Subscription.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillet {

// A watch on a window's place on the desktops, and that place when the watch started.
struct DesktopPlacementWatch {
    std::unique_ptr<Subscription> subscription;
    WindowDesktopPlacement placement = {};
};

class Accessibility {
public:
    virtual ~Accessibility() = default;

    // Whether this process may move and observe other applications' windows.
    virtual bool isTrusted() const = 0;

    // The windows of an application, front to back.
    virtual Result<std::vector<WindowId>> windows(ProcessId pid) = 0;
    // The application's focused window, or nothing when none of its windows has focus.
    virtual Result<std::optional<WindowId>> focusedWindow(ProcessId pid) = 0;

    // The outer frame's top-left corner, in window-server space.
    virtual Result<Point> position(WindowId window) = 0;
    // The outer frame's size.
    virtual Result<Size> size(WindowId window) = 0;
    // Moves the outer frame's top-left corner there. The window manager may adjust the
    // result: read it back.
    virtual Status setPosition(WindowId window, Point topLeft) = 0;
    // The window manager may snap the size to the client's resize increments: read it back.
    virtual Status setSize(WindowId window, Size size) = 0;
    virtual Result<std::optional<std::string>> title(WindowId window) = 0;
    virtual Result<bool> isMinimized(WindowId window) = 0;
    virtual Status setMinimized(WindowId window, bool minimized) = 0;
    // Brings the window to the front and gives it focus; a minimised window is restored
    // (X11 activation restores it).
    virtual Status raise(WindowId window) = 0;

    // Calls `onDestroyed` once when the window is destroyed. Fails with notFound when the
    // window is already gone.
    virtual Result<std::unique_ptr<Subscription>>
    observeDestruction(WindowId window, std::function<void()> onDestroyed) = 0;
    // Reads where the window is (minimised, its desktop, the current desktop) and calls
    // `onChange` with the new placement whenever that changes: the window is minimised or
    // restored, moves to another desktop, or another desktop is shown. Fails with notFound
    // when the window is already gone; a window destroyed later just stops changing.
    virtual Result<DesktopPlacementWatch>
    observeDesktopPlacement(WindowId window,
                            std::function<void(const WindowDesktopPlacement&)> onChange) = 0;
};

} // namespace quillet
