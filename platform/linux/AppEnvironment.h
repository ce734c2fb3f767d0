// Read-only facts about the running build and system: the version and build number
// the build stamped in, the kernel's version and the processor, the release service's
// address, the usage-analytics settings and the support address.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet {

class AppEnvironment {
public:
    AppEnvironment() = delete;

    static std::string version();
    static std::string buildNumber();
    // The kernel release's first three numbers, "0.0.0" when uname fails.
    static std::string osVersion();
    // "x86_64", "arm64" or "unknown".
    static std::string architecture();
    // The release service's base address, checked once on first use: the build's, or
    // QUILLET_RELEASE_BASE_URL when that is set. When the address in effect is not an
    // absolute https address this is nothing (logged once), and update checks have
    // nowhere to go.
    static const std::optional<std::string>& officialAPIBaseURL();
    // Usage analytics sends only when both are non-empty. The key is never logged.
    static std::string_view analyticsHost();
    static std::string_view analyticsKey();
    // Where the settings window's feedback goes; a build setting.
    static std::string_view supportEmail();
};

} // namespace quillet
