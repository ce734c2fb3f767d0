// Whether the X display can be reached at all, asked before anything else is set up: Qt ends
// the process with an abort when it cannot connect, after the instance socket exists, so the
// program asks first and leaves with a plain message instead.
#pragma once

#include "core/common/Result.h"

#include <string>

namespace quillet::DisplayCheck {

// Connects to `displayName` (empty means $DISPLAY) and disconnects again. Fails with
// unavailable, in words that say why: a malformed name, no server answering there (or one
// that refused us), or a screen the server does not have.
Status reachable(const std::string& displayName = {});

} // namespace quillet::DisplayCheck
