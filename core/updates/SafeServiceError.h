// Why a call to a service failed, in the words the user is shown: a catalog message, and
// what the service said about retrying. A plain value, compared field by field.
#pragma once

#include "core/localization/LocalizedMessage.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillet {

struct SafeServiceError {
    LocalizedMessage message{MessageKey::requestFailed};
    // Seconds the service asked the caller to wait before trying again.
    std::optional<std::int64_t> retryAfter = {};
    std::optional<std::string> serviceCode = {};
    // True when trying again cannot help.
    bool isDefinitive = false;

    // The answer could not be understood, or was not to be trusted.
    static SafeServiceError invalidResponse() {
        return {LocalizedMessage(MessageKey::invalidResponse)};
    }
    // The request did not get a usable answer (no connection, time-out, unexpected status).
    static SafeServiceError requestFailed() {
        return {LocalizedMessage(MessageKey::requestFailed)};
    }

    friend bool operator==(const SafeServiceError&, const SafeServiceError&) = default;
};

} // namespace quillet
