// Starting Quillet when the user logs in (an XDG autostart entry). When there is no
// configuration directory to write to, status() reports notFound and changes fail with
// ErrorCode::unavailable.
//
// Threads: main thread; calls touch one small file.
#pragma once

#include "core/common/Result.h"

namespace quillet {

enum class LoginItemStatus {
    // Registered: Quillet starts at login.
    enabled,
    notRegistered,
    // Registered but switched off by the user elsewhere (the entry is hidden or disabled).
    requiresApproval,
    // No place to register it.
    notFound,
};

class LoginItems {
public:
    virtual ~LoginItems() = default;

    virtual LoginItemStatus status() const = 0;
    virtual Status registerLoginItem() = 0;
    // Unregistering an item that is not registered succeeds.
    virtual Status unregisterLoginItem() = 0;
};

} // namespace quillet
