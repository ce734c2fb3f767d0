// Canned release-service answers on the fake desktop's network, and a clock the test sets,
// for the update service and update window tests.
#pragma once

#include "app/update/UpdateService.h"
#include "core/updates/AppClock.h"
#include "platform/fake/FakeDesktop.h"

#include <chrono>
#include <string>

namespace quillet::test {

// The base address given to the service; the two addresses below sit on this origin, which the
// service expects download addresses to share.
inline constexpr const char* releaseOrigin = "https://releases.test";
inline constexpr const char* latestRequest =
    "https://releases.test/v1/releases/quillet-linux/latest?architecture=x86_64";
inline constexpr const char* x86Download =
    "https://releases.test/v1/releases/quillet-linux/download?architecture=x86_64";

// Values are positional: version 1.2.0, build number 42, 6.1.0, architecture, base address and a
// 20-second timeout. 6.1.0 sits between the 5.0 minimum of manifestAnswer and the 99.1 of the
// incompatible case.
inline UpdateServiceSettings serviceSettings(std::string architecture = "x86_64") {
    return {"1.2.0",
            "42",
            "6.1.0",
            std::move(architecture),
            std::string(releaseOrigin),
            std::chrono::seconds(20)};
}

// A 200 reply carrying a JSON manifest with a 5.0 minimum and the given download address. Version
// and address are spliced in without escaping, so they must not contain quotes.
inline HttpResponse manifestAnswer(const std::string& version,
                                   const std::string& download = x86Download) {
    return {200,
            R"({"version":")" + version +
                R"(","minimumOsVersion":"5.0","publishedAt":"2025-01-31T08:00:00Z",)"
                R"("downloadUrl":")" +
                download + R"("})",
            latestRequest};
}

// now() returns the public time field unchanged, so a test moves time simply by adding to it.
class FixedClock final : public AppClock {
public:
    std::chrono::system_clock::time_point now() const override { return time; }
    std::chrono::system_clock::time_point time =
        std::chrono::sys_days{std::chrono::year{2025} / 3 / 1} + std::chrono::hours{9};
};

} // namespace quillet::test
