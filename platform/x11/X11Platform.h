// The real Platform: the services on the X server this process runs on. Services the backend
// cannot make on this desktop (or does not have yet) are left empty, and its availability
// report says which and why, so the application can turn their features off and say why
// instead of calling something that pretends to work.
#pragma once

#include "core/common/Result.h"
#include "platform/Platform.h"

#include <memory>
#include <string>

namespace quillet {

// `displayName` empty means $DISPLAY. Fails with unavailable when no X server answers. Needs
// the QApplication to exist (the HTTP client and the screens live on its event loop).
Result<std::unique_ptr<Platform>> makeX11Platform(const std::string& displayName = {});

} // namespace quillet
