// How the running system's facts are read from what the kernel and the build report.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet::EnvironmentRules {

// "major.minor.patch" from the leading numbers of a kernel release such as
// "6.1.0-18-amd64"; parts that are missing (or too large to read) are 0.
std::string osVersionFromKernelRelease(std::string_view release);

// "x86_64", "arm64" or "unknown" from a uname machine name.
std::string architectureFromMachine(std::string_view machine);

// The address itself when it is an absolute https address with a host and no user
// information, query or fragment (a host name or IPv4 address, an optional port);
// otherwise nothing.
std::optional<std::string> validatedReleaseBaseURL(std::string_view address);

// The release service's address in effect: the run-time replacement when one is set (also
// an empty one), else the build's; either only when validatedReleaseBaseURL accepts it. A
// replacement that is not accepted gives nothing rather than the build's address, so a
// mistyped test or mirror address never reaches the real service.
std::optional<std::string> releaseBaseURL(std::string_view buildAddress, const char* replacement);

} // namespace quillet::EnvironmentRules
