// What is really on top at each point of the screen: every window the X server shows, in its
// actual stacking order, managed windows and override-redirect ones (menus, tooltips,
// notifications, docks that bypass the window manager) alike. The pin button's hit test walks
// it, so anything that covers a window's corner blocks the button there.
//
// Windows that show nothing are left out: unmapped ones, and the compositing manager's
// overlay window (the server never lists it among the root's children). Fails with
// ErrorCode::unavailable when the X server cannot be asked; a window that vanishes while it
// is being read is simply absent.
//
// Threads: main thread; one call costs a few X round trips however many windows there are.
#pragma once

#include "core/common/Result.h"
#include "core/geometry/Rect.h"
#include "core/hovertrigger/HoverTriggerWindow.h"
#include "platform/Identifiers.h"

#include <optional>
#include <string>
#include <vector>

namespace quillet {

struct StackedWindow {
    // The client window of a managed window (never the window manager's frame); the window
    // itself for one the window manager does not manage.
    WindowId id = 0;
    // 0 when the window names no process of this machine.
    ProcessId ownerPid = 0;
    // Everything the window covers, decorations and X border included, in window-server space.
    Rect frame = {};
    // The client area inside the decorations, in window-server space.
    Rect clientFrame = {};
    // _NET_WM_WINDOW_TYPE; an override-redirect window that names none is
    // untypedOverrideRedirect, an InputOnly window (which shows nothing) has alpha 0.
    HoverTriggerWindowType type = HoverTriggerWindowType::normal;
    // _NET_WM_WINDOW_OPACITY as 0..1.
    double alpha = 1.0;
    std::optional<std::string> title = {};
    // WM_CLASS class, else the process name.
    std::optional<std::string> applicationName = {};
    // The desktop-file id, else WM_CLASS.
    std::optional<std::string> bundleIdentifier = {};

    friend bool operator==(const StackedWindow&, const StackedWindow&) = default;
};

class WindowStack {
public:
    virtual ~WindowStack() = default;

    // Front to back.
    virtual Result<std::vector<StackedWindow>> frontToBack() = 0;
};

} // namespace quillet
