/*
 * Reports Wayland when XDG_SESSION_TYPE is exactly "wayland" or WAYLAND_DISPLAY is non-empty; an
 * empty WAYLAND_DISPLAY counts as unset.
 */
#include "platform/x11/SessionDetection.h"

#include <string_view>

namespace quillet {

bool isWaylandSession(const char* xdgSessionType, const char* waylandDisplay) {
    if (xdgSessionType != nullptr && std::string_view(xdgSessionType) == "wayland") {
        return true;
    }
    return waylandDisplay != nullptr && *waylandDisplay != '\0';
}

} // namespace quillet
