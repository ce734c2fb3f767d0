/*
 * Opens a lock file and takes a flock on it, either failing at once or blocking. The descriptor is
 * moved into the returned FileLock, so the lock lasts as long as that object. Both paths share
 * open() and retry flock when a signal interrupts it.
 */
#include "platform/linux/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>

namespace quillet {

Result<UniqueFd> FileLock::open(const std::filesystem::path& path) {
    // O_NOFOLLOW refuses a symbolic link as the last component. O_CLOEXEC keeps started programs
    // from inheriting the descriptor, and with it the lock.
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) {
        const int error = errno;
        return fail(ErrorCode::io, "cannot open " + path.string() + ": " + std::strerror(error));
    }
    return fd;
}

Result<std::optional<FileLock>> FileLock::tryAcquire(const std::filesystem::path& path, Mode mode) {
    auto fd = open(path);
    if (!fd)
        return std::unexpected(fd.error());
    const int operation = (mode == Mode::shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    int result;
    do
        result = ::flock(fd->get(), operation);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return std::optional<FileLock>(FileLock(std::move(*fd)));
    // EWOULDBLOCK is the one error that means another holder conflicts; it becomes an empty
    // optional rather than a failure.
    if (errno == EWOULDBLOCK)
        return std::optional<FileLock>();
    const int error = errno;
    return fail(ErrorCode::io, "cannot lock " + path.string() + ": " + std::strerror(error));
}

Result<FileLock> FileLock::acquire(const std::filesystem::path& path, Mode mode) {
    auto fd = open(path);
    if (!fd)
        return std::unexpected(fd.error());
    const int operation = mode == Mode::shared ? LOCK_SH : LOCK_EX;
    int result;
    do
        result = ::flock(fd->get(), operation);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        return fail(ErrorCode::io, "cannot lock " + path.string() + ": " + std::strerror(error));
    }
    return FileLock(std::move(*fd));
}

} // namespace quillet
