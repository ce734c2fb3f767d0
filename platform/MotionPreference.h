// Whether the desktop asks applications to keep motion down: fades, scale pulses and the cursor
// ring's animations are skipped while it does. A desktop that publishes no such setting gets
// the animations. Always available.
//
// Threads: main thread; the change callback arrives on the main thread.
#pragma once

#include "platform/Subscription.h"

#include <functional>
#include <memory>

namespace quillet {

class MotionPreference {
public:
    virtual ~MotionPreference() = default;

    virtual bool shouldReduceMotion() const = 0;
    // Called after the answer changed.
    virtual std::unique_ptr<Subscription> observeChanges(std::function<void()> onChange) = 0;
};

} // namespace quillet
