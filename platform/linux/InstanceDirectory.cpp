/*
 * Picks and checks the per-user meeting directory and turns a display name into a short,
 * file-name-safe tag. prepare creates the directory with mode 0700 when it is absent, then accepts
 * it only if lstat shows a real directory owned by the given uid with no group or other permission
 * bits. displayTag drops the screen number and replaces unusual characters, and it shortens long
 * names with part of a SHA-256 hex digest.
 */
#include "platform/linux/InstanceDirectory.h"

#include <openssl/evp.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quillet::InstanceDirectory {

namespace fs = std::filesystem;

namespace {

// This is the longest tag displayTag returns: a longer one keeps its first 23 characters (40 -
// 17), then "-" and 16 hex digits, 40 in all.
constexpr std::size_t longestTag = 40;

std::string digestHex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        return "0";
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    // Stops at 16 hex digits, the first 8 bytes of the digest; if hashing fails, the whole digest
    // text is "0".
    for (unsigned int i = 0; i < size && hex.size() < 16; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 0x0f];
    }
    return hex;
}

} // namespace

Result<fs::path> prepare(const char* xdgRuntimeDir, uid_t uid, const fs::path& temporaryRoot) {
    // A relative or absent runtime directory falls back to the temporary root, e.g. uid 1000 gives
    // /tmp/quillet-1000.
    const bool hasRuntimeDir = xdgRuntimeDir && fs::path(xdgRuntimeDir).is_absolute();
    const fs::path directory = hasRuntimeDir ? fs::path(xdgRuntimeDir) / "quillet"
                                             : temporaryRoot / ("quillet-" + std::to_string(uid));
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        const int error = errno;
        return fail(ErrorCode::io,
                    "cannot create " + directory.string() + ": " + std::strerror(error));
    }
    struct stat info {};
    // Uses lstat, not stat, so a symbolic link at this path is seen as a link and fails the
    // directory check; an entry that already existed (EEXIST above) must pass these same checks.
    if (::lstat(directory.c_str(), &info) != 0) {
        const int error = errno;
        return fail(ErrorCode::io,
                    "cannot examine " + directory.string() + ": " + std::strerror(error));
    }
    if (!S_ISDIR(info.st_mode))
        return fail(ErrorCode::permissionDenied,
                    directory.string() + " is not a directory (a symbolic link is not accepted)");
    if (info.st_uid != uid)
        return fail(ErrorCode::permissionDenied, directory.string() + " belongs to another user");
    // Any group or other bit refuses it, e.g. mode 0750.
    if ((info.st_mode & 077) != 0)
        return fail(ErrorCode::permissionDenied,
                    directory.string() + " is open to other users; make it private (chmod 700)");
    return directory;
}

Result<fs::path> prepareDefault() {
    return prepare(std::getenv("XDG_RUNTIME_DIR"), ::getuid());
}

std::string displayTag(std::string_view display) {
    if (display.empty())
        return "none";
    std::string_view name = display;
    // The screen number after the display number does not make another session.
    if (const auto colon = name.rfind(':'); colon != std::string_view::npos) {
        if (const auto dot = name.find('.', colon); dot != std::string_view::npos)
            name = name.substr(0, dot);
    }
    std::string tag;
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == ':' || c == '-' || c == '_' || c == '.';
        tag += plain ? c : '_';
    }
    if (tag.size() > longestTag)
        tag = tag.substr(0, longestTag - 17) + "-" + digestHex(name);
    return tag;
}

} // namespace quillet::InstanceDirectory
