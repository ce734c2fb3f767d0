/*
 * Builds a release's identity text by joining its version, architecture and download address.
 */
#include "core/updates/ValidatedRelease.h"

namespace quillet {

std::string releaseIdentity(const ValidatedRelease& release) {
    return release.version + "|" + release.architecture + "|" + release.downloadURL;
}

} // namespace quillet
