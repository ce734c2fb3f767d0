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

    // Registering an id again replaces its combination. A combination with function fails
    // with invalidData and is not kept. Any other combination is kept even when it cannot
    // be taken now (another client holds it: permissionDenied; the keyboard has no such key
    // or modifier: invalidData) and is tried again whenever the keyboard changes.
    virtual Status registerHotKey(HotKeyId id, KeyCombination combination) = 0;
    // Unknown ids are ignored.
    virtual void unregisterHotKey(HotKeyId id) = 0;
    virtual void unregisterAll() = 0;

    // The outcome of the latest attempt to take the id's combination; notFound for an id
    // that is not registered.
    virtual Status registrationStatus(HotKeyId id) const = 0;
    // Called after a keyboard change (another layout, a new keyboard) has made every
    // registration again, or after the service stopped working; registrationStatus then
    // tells each one's outcome. Replaces the previous handler.
    virtual void setRegistrationsChangedHandler(std::function<void()> handler) = 0;
};

} // namespace quillet
