/*
 * Builds the latest-release request and judges the answer. request checks the base address and
 * appends the path and the architecture query. decode reads the status, then the four string
 * members, the versions, the publication date and the download address in turn, stopping at the
 * first failure. trusted checks that address against the configured origin. Every rejection is
 * invalidResponse except a status other than 200 and 404, and nothing is kept between calls.
 */
#include "core/updates/ReleaseAPIContract.h"

#include "core/updates/PublicationDate.h"
#include "core/updates/ReleaseVersion.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace quillet::ReleaseAPIContract {

namespace {

std::string lowerCase(std::string_view text) {
    // Only ASCII letters are folded, whatever the locale.
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool isHttps(const WebAddress& address) {
    return lowerCase(address.scheme) == "https";
}

// /v1/releases/<name>/download, the name made of letters, digits, "_" and "-".
bool isDownloadPath(std::string_view path) {
    // The size test rejects an empty name. "/v1/releases//download" has 22 characters, exactly
    // prefix plus suffix. "/v1/releases/download" is shorter still, though it starts and ends
    // correctly.
    constexpr std::string_view prefix = "/v1/releases/";
    constexpr std::string_view suffix = "/download";
    if (!path.starts_with(prefix) || !path.ends_with(suffix) ||
        path.size() <= prefix.size() + suffix.size())
        return false;
    for (const char c : path.substr(prefix.size(), path.size() - prefix.size() - suffix.size()))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-'))
            return false;
    return true;
}

std::optional<std::string> stringMember(const nlohmann::json& object, const char* name) {
    const auto member = object.find(name);
    // A missing member and a member of another JSON type, such as a number for the version, both
    // count as absent.
    if (member == object.end() || !member->is_string())
        return std::nullopt;
    return member->get<std::string>();
}

} // namespace

std::expected<ReleaseRequest, SafeServiceError> request(std::string_view baseURL,
                                                        DownloadArchitecture architecture) {
    // No query can be written for an unknown processor, so this fails before the address is looked
    // at.
    if (architecture == DownloadArchitecture::unknown)
        return std::unexpected(SafeServiceError::invalidResponse());
    const auto base = WebAddress::parse(baseURL);
    if (!base || !isHttps(*base) || base->userInfo || base->query || base->fragment)
        return std::unexpected(SafeServiceError::invalidResponse());

    // The path is appended as path components: exactly one "/" between the base's path
    // and ours.
    std::string url(baseURL);
    // A base path ending in /api and one ending in /api/ both give /api/v1/..., never a double
    // slash.
    if (!url.ends_with('/'))
        url += '/';
    url += latestReleasePath;
    url += "?architecture=";
    url += rawValue(architecture);
    return ReleaseRequest{std::move(url), {{"Accept", "application/json"}}, requestTimeout};
}

bool trusted(const WebAddress& download, DownloadArchitecture architecture,
             std::string_view trustedOrigin) {
    if (architecture == DownloadArchitecture::unknown)
        return false;
    const auto origin = WebAddress::parse(trustedOrigin);
    if (!origin)
        return false;
    if (download.scheme != "https")
        return false;
    if (lowerCase(download.host) != lowerCase(origin->host))
        return false;
    // Ports are compared with 443 filled in on both sides, so an explicit :443 matches an origin
    // that names no port.
    if (download.port.value_or(443) != origin->port.value_or(443))
        return false;
    if (download.userInfo || download.fragment)
        return false;
    if (!isDownloadPath(download.path))
        return false;
    // The query must be exactly this one pair; extra parameters or another architecture fail.
    return download.query == "architecture=" + std::string(rawValue(architecture));
}

std::expected<UpdateReadResult, SafeServiceError> decode(std::string_view body, int status,
                                                         std::string_view currentVersion,
                                                         std::string_view osVersion,
                                                         DownloadArchitecture architecture,
                                                         std::string_view trustedOrigin) {
    const auto invalid = std::unexpected(SafeServiceError::invalidResponse());
    if (status == 404) {
        // Parsed without exceptions: malformed JSON yields a value that is not an object, so it
        // falls through to invalid.
        const auto answer = nlohmann::json::parse(body, nullptr, false);
        if (answer.is_object()) {
            const auto error = stringMember(answer, "error");
            if (error && !error->empty())
                return UpdateReadResult{UpdateState::noRelease, std::nullopt};
        }
        return invalid;
    }
    // Any other status, such as 500, is a failed request rather than a bad answer.
    if (status != 200)
        return std::unexpected(SafeServiceError::requestFailed());

    const auto manifest = nlohmann::json::parse(body, nullptr, false);
    if (!manifest.is_object())
        return invalid;
    const auto version = stringMember(manifest, "version");
    const auto minimumOsVersion = stringMember(manifest, "minimumOsVersion");
    const auto publishedAt = stringMember(manifest, "publishedAt");
    const auto downloadUrl = stringMember(manifest, "downloadUrl");
    if (!version || !minimumOsVersion || !publishedAt || !downloadUrl)
        return invalid;

    const auto running = ReleaseVersion::parse(currentVersion);
    const auto offered = ReleaseVersion::parse(*version);
    const auto system = ReleaseVersion::parse(osVersion);
    const auto required = ReleaseVersion::parse(*minimumOsVersion);
    // All four version texts must parse, the running and system ones included, or the whole answer
    // is invalid.
    if (!running || !offered || !system || !required)
        return invalid;
    if (!PublicationDate::isValid(*publishedAt))
        return invalid;
    const auto download = WebAddress::parse(*downloadUrl);
    if (!download || !trusted(*download, architecture, trustedOrigin))
        return invalid;

    UpdateReadResult result;
    result.release = ValidatedRelease{*version, *minimumOsVersion,
                                      std::string(rawValue(architecture)), *downloadUrl};
    // A release that is not newer is upToDate even when the system is too old. Running 1.2 with
    // 1.3 offered and system 12 against a required 13 gives incompatible; system 13 gives
    // available.
    if (*running >= *offered)
        result.state = UpdateState::upToDate;
    else if (*system < *required)
        result.state = UpdateState::incompatible;
    else
        result.state = UpdateState::available;
    return result;
}

} // namespace quillet::ReleaseAPIContract
