// The time, for logic that records when something happened but must not read a clock
// itself.
#pragma once

#include <chrono>

namespace quillet {

class AppClock {
public:
    virtual ~AppClock() = default;

    virtual std::chrono::system_clock::time_point now() const = 0;
};

} // namespace quillet
