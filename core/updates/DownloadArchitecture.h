// The processor a release is built for, as the release service names it.
#pragma once

#include <string_view>

namespace quillet {

enum class DownloadArchitecture { arm64, x86_64, unknown };

// "arm64", "x86_64" or "unknown".
std::string_view rawValue(DownloadArchitecture architecture);
// The case whose raw value is `raw`; any other text is unknown.
DownloadArchitecture downloadArchitecture(std::string_view raw);

} // namespace quillet
