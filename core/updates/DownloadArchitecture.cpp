/*
 * Converts the architecture to and from the release service's names. The name of arm64 or x86_64
 * reads back as the same case.
 */
#include "core/updates/DownloadArchitecture.h"

namespace quillet {

std::string_view rawValue(DownloadArchitecture architecture) {
    switch (architecture) {
    case DownloadArchitecture::arm64:
        return "arm64";
    case DownloadArchitecture::x86_64:
        return "x86_64";
    case DownloadArchitecture::unknown:
        break;
    }
    return "unknown";
}

DownloadArchitecture downloadArchitecture(std::string_view raw) {
    // The match is exact and case-sensitive: "ARM64" is unknown, and so is the text "unknown".
    if (raw == "arm64")
        return DownloadArchitecture::arm64;
    if (raw == "x86_64")
        return DownloadArchitecture::x86_64;
    return DownloadArchitecture::unknown;
}

} // namespace quillet
