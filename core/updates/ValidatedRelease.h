// A release as it survived every check of the release manifest: its download address is on
// the release service's own origin, over https, for this processor.
#pragma once

#include <string>

namespace quillet {

struct ValidatedRelease {
    // The manifest's texts, unchanged.
    std::string version;
    std::string minimumOsVersion;
    // "arm64" or "x86_64".
    std::string architecture;
    // The absolute download address as the manifest gave it.
    std::string downloadURL;

    friend bool operator==(const ValidatedRelease&, const ValidatedRelease&) = default;
};

// "version|architecture|address": what tells one offered release from another when the
// user opens its download page.
std::string releaseIdentity(const ValidatedRelease& release);

} // namespace quillet
