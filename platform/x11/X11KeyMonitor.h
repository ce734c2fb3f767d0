// Watching the keyboard on X11 without taking it: XInput 2 raw key events on the root, read
// on a connection and thread of each monitor's own, so nothing is grabbed and no other
// program's keys are held back or swallowed. The raw events go on during another client's
// grab (XInput 2.1 and later), including our own hot-key grabs, which is why they are not
// read on the hot keys' connection. Raw events carry no modifier state: the held modifiers
// start from XKB's state and follow its state notifications.
//
// Only keys of the stored format's table are reported; modifier keys are reported as
// modifier changes, never as key presses.
#pragma once

#include "platform/KeyMonitor.h"
#include "platform/x11/X11AccessibilityEvents.h"

#include <string>

namespace quillet {

class X11KeyMonitor final : public KeyMonitor {
public:
    X11KeyMonitor(std::string displayName, PostToMainThread post)
        : displayName(std::move(displayName)), post(std::move(post)) {}

    // unavailable when no X server answers or it lacks XInput 2.1 or XKB.
    Result<std::unique_ptr<Subscription>>
    start(std::function<void(const KeyEvent&)> onEvent) override;

private:
    std::string displayName;
    PostToMainThread post;
};

} // namespace quillet
