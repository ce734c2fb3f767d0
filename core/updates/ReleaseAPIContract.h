// The one request Quillet sends to the release service and every rule by which its answer
// is accepted or rejected. Pure functions over canned requests and answers.
//
// The request: GET <base>/v1/releases/quillet-linux/latest?architecture=x86_64|arm64 with
// "Accept: application/json", a 20 s time-out and nothing else (no body, no credentials).
// A 200 answer is a JSON object with four string members, "version", "minimumOsVersion",
// "publishedAt" and "downloadUrl" (others are ignored); a 404 answer with a non-empty
// "error" string means the service has no release.
#pragma once

#include "core/updates/DownloadArchitecture.h"
#include "core/updates/SafeServiceError.h"
#include "core/updates/UpdateState.h"
#include "core/updates/WebAddress.h"

#include <chrono>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillet {

struct ReleaseRequest {
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::chrono::milliseconds timeout{20000};

    friend bool operator==(const ReleaseRequest&, const ReleaseRequest&) = default;
};

namespace ReleaseAPIContract {

inline constexpr std::string_view latestReleasePath = "v1/releases/quillet-linux/latest";
inline constexpr std::chrono::milliseconds requestTimeout{20000};

// Fails with invalidResponse for an unknown processor, and when `baseURL` is not an
// absolute https address without user information, query or fragment.
std::expected<ReleaseRequest, SafeServiceError> request(std::string_view baseURL,
                                                        DownloadArchitecture architecture);

// Whether a download address may be offered: https, on the origin's host (letter case
// aside) and port (443 when none is written), no user information and no fragment, the
// path /v1/releases/<name>/download, and exactly the query architecture=<this processor>.
bool trusted(const WebAddress& download, DownloadArchitecture architecture,
             std::string_view trustedOrigin);

// Judges one answer. The first failing rule decides: 404 without an "error" text and
// anything malformed or untrusted are invalidResponse, a status other than 200 and 404 is
// requestFailed. A valid release is offered as available when it is newer than
// `currentVersion`, incompatible when it also needs a newer `osVersion`, upToDate when it
// is not newer; all three carry the release.
std::expected<UpdateReadResult, SafeServiceError> decode(std::string_view body, int status,
                                                         std::string_view currentVersion,
                                                         std::string_view osVersion,
                                                         DownloadArchitecture architecture,
                                                         std::string_view trustedOrigin);

} // namespace ReleaseAPIContract

} // namespace quillet
