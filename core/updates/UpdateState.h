// Where an update check stands, and what a finished check found.
#pragma once

#include "core/updates/ValidatedRelease.h"

#include <optional>
#include <string_view>

namespace quillet {

enum class UpdateState {
    idle,
    checking,
    upToDate,
    available,
    // A newer release exists but needs a newer operating system (kernel) than this one.
    incompatible,
    // The release service has no release for this program.
    noRelease,
    // This processor is neither x86_64 nor arm64: no release is built for it, so nothing
    // is asked.
    unsupportedProcessor,
    failed,
};

// The case name: "idle", "checking", "upToDate", ...
std::string_view rawValue(UpdateState state);

// What one successful read of the release service found: upToDate, available,
// incompatible, noRelease or unsupportedProcessor, with the release when the service
// named one.
struct UpdateReadResult {
    UpdateState state = UpdateState::upToDate;
    std::optional<ValidatedRelease> release = {};

    friend bool operator==(const UpdateReadResult&, const UpdateReadResult&) = default;
};

} // namespace quillet
