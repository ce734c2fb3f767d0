// Window control on X11 through the window manager (EWMH): the element is the client
// window's id. Moves and resizes are _NET_MOVERESIZE_WINDOW requests with NorthWest gravity
// (the position is the outer frame's corner; the window manager may snap the size to the
// client's resize increments, so callers read it back), minimising is ICCCM WM_CHANGE_STATE
// Iconic, restoring and raising are _NET_ACTIVE_WINDOW requests from a pager, destruction
// is DestroyNotify, watched on a connection of its own, and the desktop placement is watched
// through property changes on another.
//
// Requests are handed to the window manager, which carries them out a moment later. Every
// call first checks that the window manager supports them (unavailable otherwise); a window
// that no longer exists answers notFound. Thread-safe.
#pragma once

#include "platform/Accessibility.h"
#include "platform/x11/ClientWindowReader.h"
#include "platform/x11/X11AccessibilityEvents.h"
#include "platform/x11/X11Availability.h"
#include "platform/x11/X11WindowPlacementEvents.h"
#include "platform/x11/XConnection.h"

#include <memory>
#include <string>

namespace quillet {

class X11Accessibility final : public Accessibility {
public:
    // `displayName` names the server for the destruction watch's own connection; `post`
    // runs destruction callbacks on the main thread. `availability` says whether the window
    // manager supports window control, and must outlive this object.
    X11Accessibility(std::shared_ptr<XConnection> connection, const X11Availability& availability,
                     const std::string& displayName, PostToMainThread post);
    ~X11Accessibility() override;

    bool isTrusted() const override;
    Result<std::vector<WindowId>> windows(ProcessId pid) override;
    Result<std::optional<WindowId>> focusedWindow(ProcessId pid) override;
    Result<Point> position(WindowId window) override;
    Result<Size> size(WindowId window) override;
    Status setPosition(WindowId window, Point topLeft) override;
    Status setSize(WindowId window, Size size) override;
    Result<std::optional<std::string>> title(WindowId window) override;
    Result<bool> isMinimized(WindowId window) override;
    Status setMinimized(WindowId window, bool minimized) override;
    Status raise(WindowId window) override;
    Result<std::unique_ptr<Subscription>>
    observeDestruction(WindowId window, std::function<void()> onDestroyed) override;
    Result<DesktopPlacementWatch>
    observeDesktopPlacement(WindowId window,
                            std::function<void(const WindowDesktopPlacement&)> onChange) override;

private:
    // The window manager supports what window control needs.
    Status checkSupport() const;
    // The window's facts, or notFound.
    Result<ClientWindow> client(WindowId window);
    // The application's managed windows, front to back; notFound when it has exited and
    // left no window.
    Result<std::vector<ClientWindow>> windowsOf(ProcessId pid);
    Status sendToWindowManager(WindowId window, const char* type,
                               std::initializer_list<std::uint32_t> data);
    Status activateWindow(WindowId window);

    std::shared_ptr<XConnection> connection;
    ClientWindowReader reader;
    const X11Availability& availability;
    std::unique_ptr<X11AccessibilityEvents> events;
    std::unique_ptr<X11WindowPlacementEvents> placementEvents;
};

} // namespace quillet
