// Reads what the release service offers this build, over the platform's HTTPS client: builds
// the one request, sends it, and judges the answer by the release contract. A processor
// without releases, a build without version information and a missing service address are
// answered without any request. Transport failures (no connection, time-out) are passed on
// as they are.
//
// Main thread; every completion arrives from the event loop, never inside readUpdate().
#pragma once

#include "core/updates/ReleaseAPIContract.h"
#include "core/updates/UpdateReading.h"
#include "platform/HttpClient.h"

#include <chrono>
#include <optional>
#include <string>

namespace quillet {

// What the service needs to know about the running program.
struct UpdateServiceSettings {
    std::string version;
    std::string buildNumber;
    // "major.minor.patch" of the running kernel.
    std::string osVersion;
    // "x86_64", "arm64" or "unknown".
    std::string architecture;
    // Absolute https address; nothing when none is configured.
    std::optional<std::string> baseURL;
    std::chrono::milliseconds timeout = ReleaseAPIContract::requestTimeout;

    // The running build's, from AppEnvironment.
    static UpdateServiceSettings current();
};

class UpdateService final : public UpdateReading {
public:
    // `http` must outlive this service and every read it started.
    UpdateService(HttpClient& http, UpdateServiceSettings settings);

    std::unique_ptr<UpdateReadTask> readUpdate(Completion completion) override;

private:
    HttpClient& http;
    UpdateServiceSettings settings;
};

} // namespace quillet
