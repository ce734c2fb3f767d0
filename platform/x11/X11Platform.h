// The real Platform: the services on the X server this process runs on. Services the backend
// does not provide yet are left empty and named in `missingServices` (and logged once), so
// the application can turn their features off and say why instead of calling something that
// pretends to work.
#pragma once

#include "core/common/Result.h"
#include "platform/Platform.h"

#include <memory>
#include <string>
#include <vector>

namespace quillet {

struct X11Platform : Platform {
    // Names of the Platform members left empty ("capture", "accessibility", ...).
    std::vector<std::string> missingServices;
    // The session is Wayland: only X11 (XWayland) windows can be seen and moved.
    bool isWaylandSession = false;
};

// `displayName` empty means $DISPLAY. Fails with unavailable when no X server answers. Needs
// the QApplication to exist (the HTTP client and the screens live on its event loop).
Result<std::unique_ptr<X11Platform>> makeX11Platform(const std::string& displayName = {});

} // namespace quillet
