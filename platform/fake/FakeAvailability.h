// Availability over the fake desktop: the report a test sets on it.
#pragma once

#include "platform/Availability.h"
#include "platform/fake/FakeDesktop.h"

namespace quillet {

class FakeAvailability final : public Availability {
public:
    explicit FakeAvailability(FakeDesktop& desktop) : desktop(desktop) {}

    AvailabilityReport report() const override {
        desktop.record("availability.report");
        return desktop.availability();
    }
    std::unique_ptr<Subscription> observeChanges(std::function<void()> onChange) override {
        desktop.record("availability.observeChanges");
        return desktop.availabilityObservers().add(std::move(onChange));
    }

private:
    FakeDesktop& desktop;
};

} // namespace quillet
