// Everything the update coordinator knows about checks while the program runs, as one plain
// value; and the user's attempt to open a release's download page.
#pragma once

#include "core/updates/SafeServiceError.h"
#include "core/updates/UpdateState.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace quillet {

struct UpdateSnapshot {
    using Time = std::chrono::system_clock::time_point;

    // The outcome of the latest check, or checking while one runs.
    UpdateState state = UpdateState::idle;
    // The generation of the latest check or cancellation: answers of older ones are
    // dropped.
    std::uint64_t requestGeneration = 0;
    std::optional<Time> startedAt = {};
    std::optional<Time> completedAt = {};
    // The release of the latest successful check; cleared by a failure or a cancellation.
    std::optional<ValidatedRelease> release = {};
    // The last successful check's result; survives later failures.
    std::optional<UpdateReadResult> lastSuccess = {};
    std::optional<Time> lastSuccessAt = {};
    // Why the latest check failed; cleared when a check starts.
    std::optional<SafeServiceError> failure = {};

    friend bool operator==(const UpdateSnapshot&, const UpdateSnapshot&) = default;
};

enum class DownloadPhase { idle, opening, opened, failed };

struct DownloadIntent {
    // releaseIdentity() of the release whose page is being opened.
    std::string releaseIdentity;
    // New for every attempt, unique within the process.
    std::uint64_t userActionID = 0;
    DownloadPhase phase = DownloadPhase::idle;

    friend bool operator==(const DownloadIntent&, const DownloadIntent&) = default;
};

} // namespace quillet
