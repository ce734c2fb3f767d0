// What the platform can do on this desktop right now, and why it cannot do the rest
// (core/availability/AvailabilityReport.h): made at start, made again whenever the desktop
// changes. Always available.
//
// Threads: main thread; report() does not block. The change callback arrives on the main
// thread once report() gives the new report.
#pragma once

#include "core/availability/AvailabilityReport.h"
#include "platform/Subscription.h"

#include <functional>
#include <memory>

namespace quillet {

class Availability {
public:
    virtual ~Availability() = default;

    virtual AvailabilityReport report() const = 0;
    // Called after the report changed.
    virtual std::unique_ptr<Subscription> observeChanges(std::function<void()> onChange) = 0;
};

} // namespace quillet
