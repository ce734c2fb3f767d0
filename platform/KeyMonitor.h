// Watching the keyboard without taking it: every key press and release and every change of
// the held modifiers, whichever application is in front. This is how modifier-only shortcuts
// and Escape are seen. When it is unavailable (the X server lacks XInput 2) start fails with
// ErrorCode::unavailable and shortcuts with a main key keep working through HotKeys.
//
// Threads: main thread; events arrive on the main thread in the order they happened.
#pragma once

#include "core/common/Result.h"
#include "core/shortcuts/KeyModifiers.h"
#include "platform/Subscription.h"

#include <functional>
#include <memory>

namespace quillet {

struct KeyEvent {
    enum class Kind { keyDown, keyUp, modifiersChanged };

    Kind kind = Kind::keyDown;
    // The key pressed or released; 0 for modifiersChanged.
    KeyCode keyCode = 0;
    // The modifiers held after this event.
    ModifierFlags modifiers = 0;
    // A key-down produced by holding the key.
    bool isRepeat = false;

    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

class KeyMonitor {
public:
    virtual ~KeyMonitor() = default;

    // Events flow to `onEvent` until the subscription is destroyed.
    virtual Result<std::unique_ptr<Subscription>>
    start(std::function<void(const KeyEvent&)> onEvent) = 0;
};

} // namespace quillet
