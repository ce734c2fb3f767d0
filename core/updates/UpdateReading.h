// Reading what the release service offers this program, as the update coordinator needs it:
// one asynchronous operation that ends in a result or a failure.
#pragma once

#include "core/common/Result.h"
#include "core/updates/SafeServiceError.h"
#include "core/updates/UpdateState.h"

#include <expected>
#include <functional>
#include <memory>
#include <variant>

namespace quillet {

// A failure is either already in the user's words (SafeServiceError) or a transport
// error of the platform (no connection, time-out), which the coordinator words itself.
using UpdateReadFailure = std::variant<SafeServiceError, Error>;
using UpdateReadOutcome = std::expected<UpdateReadResult, UpdateReadFailure>;

// A read under way. Destroying it abandons the read: its completion is then never called.
// The owner may destroy it from inside the completion.
class UpdateReadTask {
public:
    virtual ~UpdateReadTask() = default;
};

class UpdateReading {
public:
    using Completion = std::function<void(UpdateReadOutcome)>;

    virtual ~UpdateReading() = default;

    // Starts one read. The completion runs once, later, on the caller's thread, never
    // inside this call.
    virtual std::unique_ptr<UpdateReadTask> readUpdate(Completion completion) = 0;
};

} // namespace quillet
