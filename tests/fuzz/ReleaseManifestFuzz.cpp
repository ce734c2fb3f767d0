// Fuzz target: the release service's answer as the update check judges it, and the version
// and date readers it relies on. Whatever the body and status, judging neither crashes nor
// half-accepts: an accepted answer carries a whole release that every rule admits (or, for
// "no release", none), and a refused one is refused with one of the two reasons it may give.
//
// The first input byte picks the status and the processor; the rest is the body.
#include "core/updates/PublicationDate.h"
#include "core/updates/ReleaseAPIContract.h"
#include "core/updates/ReleaseVersion.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace quillet;

constexpr std::string_view runningVersion = "1.2.0";
constexpr std::string_view kernelVersion = "6.1.0";
constexpr std::string_view origin = "https://releases.test";
constexpr std::array statuses{200, 404, 500, 302, 200, 200, 404, 0};

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

void checkRelease(const UpdateReadResult& result, DownloadArchitecture architecture) {
    if (!result.release)
        fault("an accepted manifest without its release");
    const ValidatedRelease& release = *result.release;
    const auto offered = ReleaseVersion::parse(release.version);
    const auto required = ReleaseVersion::parse(release.minimumOsVersion);
    if (!offered || !required)
        fault("an accepted release with an unreadable version");
    if (release.architecture != rawValue(architecture))
        fault("an accepted release for another processor");
    const auto download = WebAddress::parse(release.downloadURL);
    if (!download || !ReleaseAPIContract::trusted(*download, architecture, origin))
        fault("an accepted release with an untrusted download address");

    const bool newer = *offered > *ReleaseVersion::parse(runningVersion);
    const bool runsHere = *required <= *ReleaseVersion::parse(kernelVersion);
    const UpdateState expected = !newer     ? UpdateState::upToDate
                                 : runsHere ? UpdateState::available
                                            : UpdateState::incompatible;
    if (result.state != expected)
        fault("a release judged against the wrong version");
}

void checkDecoder(std::string_view body, int status, DownloadArchitecture architecture) {
    const auto judged = ReleaseAPIContract::decode(body, status, runningVersion, kernelVersion,
                                                   architecture, origin);
    if (!judged) {
        const MessageKey reason = judged.error().message.key;
        const bool unexpectedStatus = status != 200 && status != 404;
        if (reason != (unexpectedStatus ? MessageKey::requestFailed : MessageKey::invalidResponse))
            fault("an answer refused for the wrong reason");
        return;
    }
    if (judged->state == UpdateState::noRelease) {
        if (status != 404 || judged->release)
            fault("no release claimed by an answer that is not a 404 without a release");
        return;
    }
    if (status != 200)
        fault("a release accepted from an answer that is not a 200");
    checkRelease(*judged, architecture);
}

void checkVersionReader(std::string_view text) {
    const auto version = ReleaseVersion::parse(text);
    if (!version)
        return;
    if (text.empty() || text.size() > 32)
        fault("a version read from text of the wrong length");
    const auto& [major, minor, patch] = version->components;
    const std::string written =
        std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    if (ReleaseVersion::parse(written) != version)
        fault("a version that does not read back as itself");
}

void checkDateReader(std::string_view text) {
    // Both accepted forms put the date's ten characters before 'T' or a space.
    if (PublicationDate::isValid(text) &&
        (text.size() < 19 || (text[10] != 'T' && text[10] != ' ')))
        fault("a date accepted in neither form");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const int status = statuses[data[0] % statuses.size()];
    const DownloadArchitecture architecture =
        (data[0] & 0x80) ? DownloadArchitecture::arm64 : DownloadArchitecture::x86_64;
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    checkDecoder(body, status, architecture);
    checkVersionReader(body);
    checkDateReader(body);
    return 0;
}
