// The system's wall-clock time.
#pragma once

#include "core/updates/AppClock.h"

namespace quillet {

class SystemAppClock final : public AppClock {
public:
    std::chrono::system_clock::time_point now() const override {
        return std::chrono::system_clock::now();
    }
};

} // namespace quillet
