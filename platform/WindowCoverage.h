// Whether one of Quillet's own top-level windows is hidden behind other windows, so what it
// draws cannot be seen although the toolkit still calls it exposed (on X11 a covered window
// stays exposed, and under a compositing manager the server never reports it obscured).
// A window counts as covered when every pixel of its frame that lies on the screen is under
// windows stacked above it that show something; an unmapped window is not covered (it is
// hidden, which the toolkit reports on its own).
//
// Threads: main thread; the callback arrives on the main thread.
#pragma once

#include "platform/Identifiers.h"
#include "platform/Subscription.h"

#include <functional>
#include <memory>

namespace quillet {

class WindowCoverage {
public:
    virtual ~WindowCoverage() = default;

    // Calls `changed` each time `window` becomes covered or uncovered, starting from
    // uncovered: a window already covered when the watch starts gets one call soon after.
    virtual std::unique_ptr<Subscription> watch(WindowId window,
                                                std::function<void(bool covered)> changed) = 0;
};

} // namespace quillet
