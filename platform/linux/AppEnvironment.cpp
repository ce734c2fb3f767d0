/*
 * Answers questions about the build and the running system. Build settings come straight from
 * compile-time macros, while the kernel release and machine name come from uname and are shaped by
 * EnvironmentRules. The release service address is worked out once, from the build's value or an
 * environment override, and that same optional is handed to every later caller.
 */
#include "platform/linux/AppEnvironment.h"

#include "core/environment/EnvironmentRules.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>

namespace quillet {

std::string AppEnvironment::version() {
    return QUILLET_VERSION;
}

std::string AppEnvironment::buildNumber() {
    return QUILLET_BUILD_NUMBER;
}

std::string AppEnvironment::osVersion() {
    // The structure is zero-initialised, and when uname fails a fixed fallback is returned instead
    // of parsing the fields.
    utsname names{};
    if (uname(&names) != 0)
        return "0.0.0";
    return EnvironmentRules::osVersionFromKernelRelease(names.release);
}

std::string AppEnvironment::architecture() {
    utsname names{};
    if (uname(&names) != 0)
        return "unknown";
    return EnvironmentRules::architectureFromMachine(names.machine);
}

const std::optional<std::string>& AppEnvironment::officialAPIBaseURL() {
    // This is a function-local static, so the environment is read and any message printed only on
    // the first call. Later changes to QUILLET_RELEASE_BASE_URL have no effect.
    static const std::optional<std::string> address = [] {
        const char* replacement = std::getenv("QUILLET_RELEASE_BASE_URL");
        auto valid = EnvironmentRules::releaseBaseURL(QUILLET_RELEASE_BASE_URL, replacement);
        // The address itself is not printed: it could carry credentials.
        if (!valid)
            std::fputs(replacement ? "quillet: QUILLET_RELEASE_BASE_URL is not an absolute https "
                                     "address; update checks are off\n"
                                   : "quillet: the build's release service address is not an "
                                     "absolute https address; update checks are off\n",
                       stderr);
        return valid;
    }();
    return address;
}

std::string_view AppEnvironment::analyticsHost() {
    return QUILLET_ANALYTICS_HOST;
}

std::string_view AppEnvironment::analyticsKey() {
    return QUILLET_ANALYTICS_KEY;
}

std::string_view AppEnvironment::supportEmail() {
    return QUILLET_SUPPORT_EMAIL;
}

} // namespace quillet
