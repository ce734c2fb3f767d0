// What one window managed by the window manager says about itself, read in one batch by
// ClientWindowReader, and what follows from it for the window list: the outer frame, whether
// it is on screen, its layer and its owning application. No X calls here.
#pragma once

#include "core/geometry/Rect.h"
#include "core/pinmemory/WindowIdentity.h"
#include "platform/Identifiers.h"
#include "platform/WindowServer.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillet {

// _NET_WM_WINDOW_TYPE, resolved to the first type we know (absent: normal, or dialog for a
// transient window).
enum class WindowKind {
    normal,
    dialog,
    utility,
    toolbar,
    menu,
    splash,
    dock,
    desktop,
    dropdownMenu,
    popupMenu,
    combo,
    tooltip,
    notification,
    dnd,
};

// Window layers: 0 for application windows, below it the desktop, above it the kinds that
// float over applications, in the order a window server stacks them.
namespace windowLayer {
inline constexpr int desktop = -2147483623;
inline constexpr int normal = 0;
inline constexpr int floating = 3;
inline constexpr int dock = 20;
inline constexpr int notification = 25;
inline constexpr int popUpMenu = 101;
inline constexpr int tooltip = 200;
inline constexpr int dragging = 500;
} // namespace windowLayer

// _NET_FRAME_EXTENTS: the decoration widths the window manager adds around the client.
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// _NET_WM_DESKTOP value of a window shown on every desktop.
inline constexpr std::uint32_t allDesktops = 0xffffffffu;

struct ClientWindow {
    WindowId id = 0;
    // Mapped with all its ancestors (the window manager unmaps the frame of minimised windows
    // and of windows on other desktops).
    bool isViewable = false;
    // The client area, inside its X border, in root coordinates.
    Rect clientRect;
    int borderWidth = 0;
    FrameExtents frameExtents;
    bool isHidden = false;
    bool isSticky = false;
    std::optional<std::uint32_t> desktop;
    WindowKind kind = WindowKind::normal;
    // The window names a _NET_WM_WINDOW_TYPE we know (`kind` is a default otherwise).
    bool hasWindowType = false;
    // 0 when the window names no process of this machine.
    ProcessId pid = 0;
    // _NET_WM_NAME, else WM_NAME, as UTF-8.
    std::optional<std::string> title;
    std::optional<std::string> wmInstance;
    std::optional<std::string> wmClass;
    // The desktop-file id a toolkit publishes (_GTK_APPLICATION_ID, _KDE_NET_WM_DESKTOP_FILE).
    std::optional<std::string> desktopFileId;
    // WM_WINDOW_ROLE.
    std::optional<std::string> role;
    // /proc/<pid>/comm, read only when the window has no WM_CLASS class.
    std::optional<std::string> processName;
    double opacity = 1.0;

    // The outer frame: the client area, its X border and the decorations.
    Rect frame() const;
    // Viewable, not hidden, and on the current desktop (or on all of them). With no current
    // desktop published, or no desktop on the window, the desktop does not count.
    bool isOnScreen(std::optional<std::uint32_t> currentDesktop) const;
    int layer() const;
    // WM_CLASS class, else the process name; nothing when neither is known.
    std::optional<std::string> applicationName() const;
    // The desktop-file id, else WM_CLASS class, else WM_CLASS instance.
    std::optional<std::string> bundleIdentifier() const;
    // Present whenever the application has a name.
    std::optional<ApplicationRecord> application() const;

    // What stays the same across sessions; absent texts are empty.
    WindowIdentity identity() const;

    WindowInfo info(std::optional<std::uint32_t> currentDesktop) const;
    WindowRecord record(std::optional<std::uint32_t> currentDesktop) const;
};

} // namespace quillet
