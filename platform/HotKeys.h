// System-wide hot keys: a key plus modifiers that reach us while another application is in
// front. When the service is unavailable every registration fails with
// ErrorCode::unavailable; a combination another client already holds fails with
// permissionDenied and the other registrations are unaffected.
//
// Threads: main thread; registration makes X round trips. Press and release callbacks
// arrive on the main thread. A held key reports one press (auto-repeat is not reported) and
// one release.
#pragma once

#include "core/common/Result.h"
#include "core/shortcuts/KeyModifiers.h"

#include <cstdint>
#include <functional>

namespace quillet {

using HotKeyId = std::uint32_t;

struct KeyCombination {
    KeyCode keyCode = 0;
    // Bits of core/shortcuts/KeyModifiers.h; function is refused.
    ModifierFlags modifiers = 0;

    friend bool operator==(const KeyCombination&, const KeyCombination&) = default;
};

class HotKeys {
public:
    using Handler = std::function<void(HotKeyId id, bool pressed)>;

    virtual ~HotKeys() = default;

    // Receives every press and release of every registered hot key; replaces the previous
    // handler. An empty handler drops events.
    virtual void setHandler(Handler handler) = 0;

    // Registering an id again replaces its combination. A key code the keyboard cannot
    // produce, or a combination with function, fails with invalidData.
    virtual Status registerHotKey(HotKeyId id, KeyCombination combination) = 0;
    // Unknown ids are ignored.
    virtual void unregisterHotKey(HotKeyId id) = 0;
    virtual void unregisterAll() = 0;
};

} // namespace quillet
