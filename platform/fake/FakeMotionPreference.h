// The reduce-motion setting of the fake desktop.
#pragma once

#include "platform/MotionPreference.h"
#include "platform/fake/FakeDesktop.h"

namespace quillet {

class FakeMotionPreference final : public MotionPreference {
public:
    explicit FakeMotionPreference(FakeDesktop& desktop) : desktop(desktop) {}

    bool shouldReduceMotion() const override {
        // Each read is logged, then the desktop's current setting is returned. Nothing is cached
        // here, so a changed setting shows on the next call.
        desktop.record("motionPreference.shouldReduceMotion");
        return desktop.reducesMotion();
    }
    std::unique_ptr<Subscription> observeChanges(std::function<void()> onChange) override {
        // Only subscribing is logged. The callback is held by the desktop's motion observers, not
        // by this object.
        desktop.record("motionPreference.observeChanges");
        return desktop.motionObservers().add(std::move(onChange));
    }

private:
    FakeDesktop& desktop;
};

} // namespace quillet
