// Whether the desktop session is Wayland, where this process talks to XWayland and sees only
// the other X11 clients' windows.
#pragma once

namespace quillet {

// From the session's environment: XDG_SESSION_TYPE=wayland, or WAYLAND_DISPLAY set. Either
// value may be null (unset).
bool isWaylandSession(const char* xdgSessionType, const char* waylandDisplay);

} // namespace quillet
