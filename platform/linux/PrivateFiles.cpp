/*
 * Small file-system helpers for a user's private files. They find the home folder, read a whole
 * file with a size cap without following a final link, create folders with mode 0700, sync a
 * folder, and pick an unused stamped name for moving a file aside.
 */
#include "platform/linux/PrivateFiles.h"

#include "platform/linux/ErrnoText.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace quillet {

namespace fs = std::filesystem;

namespace {

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    char text[32];
    // Compact ISO 8601 form: 16 characters plus the NUL, well within 32.
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

} // namespace

std::optional<std::string> homeFolder() {
    // A set, non-empty HOME wins; only otherwise is the password entry for the real user id read.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
        return std::string(found->pw_dir);
    return std::nullopt;
}

Result<std::string> readWholeFile(const fs::path& path, std::size_t limit) {
    // O_NOFOLLOW makes the open fail when the last component is a symbolic link, so callers
    // resolve links first.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        const int error = errno;
        return fail(ErrorCode::io, errnoText(error));
    }
    const auto tooLarge = [&] {
        ::close(fd);
        return fail(ErrorCode::invalidData, "is larger than " + std::to_string(limit) + " bytes");
    };
    struct stat info {};
    // fstat gives an early refusal for regular files; when it fails or the file is not regular,
    // only the running check in the loop enforces the limit.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::uintmax_t>(info.st_size) > limit)
        return tooLarge();
    std::string text;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return fail(ErrorCode::io, errnoText(error));
        }
        if (got == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
        // The file grew after fstat, or is not a regular file.
        if (text.size() > limit)
            return tooLarge();
    }
    ::close(fd);
    return text;
}

Status makePrivateDirectories(const fs::path& directory) {
    fs::path partial;
    for (const auto& part : directory) {
        partial /= part;
        // EEXIST is accepted only when stat, which follows links, finds a folder there; existing
        // folders keep their modes.
        const int error = ::mkdir(partial.c_str(), 0700) == 0 ? 0 : errno;
        if (error == 0 || error == EEXIST) {
            struct stat info {};
            if (::stat(partial.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                continue;
            return fail(ErrorCode::io, partial.string() + " is not a folder");
        }
        return fail(ErrorCode::io, "cannot create " + partial.string() + ": " + errnoText(error));
    }
    return {};
}

void syncDirectory(const fs::path& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

fs::path asidePath(const fs::path& file) {
    const std::string base = file.string() + ".corrupt-" + utcStamp();
    std::string aside = base;
    std::error_code error;
    // Counts up from 2, e.g. <name>.corrupt-<stamp>, then -2, -3, until symlink_status finds
    // nothing there; a dangling link counts as taken.
    for (int n = 2; fs::exists(fs::symlink_status(aside, error)); ++n)
        aside = base + "-" + std::to_string(n);
    return aside;
}

} // namespace quillet
