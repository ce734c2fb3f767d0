// Which windows may be pinned. The status menu's window list and the pin button both ask
// this one rule, so they always agree.
#pragma once

#include "core/geometry/Rect.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillet {

// What the policy knows about a candidate window.
struct PinnableWindowFacts {
    // Window-server space.
    Rect frame;
    std::optional<std::string> title;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> applicationName;
    // 0 or less when the window names no process.
    std::int32_t ownerProcessId = 0;
};

// How this program recognises its own windows: by its process and, where the window
// names one, its bundle identifier. An absent identifier never matches anything, so a
// window that names no application is not taken for ours.
struct OwnApplicationIdentity {
    std::int32_t processId = 0;
    std::optional<std::string> bundleIdentifier;
};

class PinnableWindowPolicy {
public:
    PinnableWindowPolicy() = delete;

    static constexpr double minimumWidth = 120;
    static constexpr double minimumHeight = 80;

    static bool allows(const PinnableWindowFacts& window, const OwnApplicationIdentity& own);
};

} // namespace quillet
