// An advisory lock (flock) on a file of ours, held until the FileLock goes away or the
// process ends, whichever comes first; a crashed holder never leaves it taken.
#pragma once

#include "core/common/Result.h"
#include "platform/linux/UniqueFd.h"

#include <filesystem>
#include <optional>

namespace quillet {

class FileLock {
public:
    enum class Mode { shared, exclusive };

    // Opens the file (created 0600, never through a symbolic link) and locks it without
    // waiting: nothing when another holder's lock conflicts.
    static Result<std::optional<FileLock>> tryAcquire(const std::filesystem::path& path, Mode mode);
    // The same, waiting for the lock.
    static Result<FileLock> acquire(const std::filesystem::path& path, Mode mode);

private:
    explicit FileLock(UniqueFd descriptor) : fd(std::move(descriptor)) {}
    static Result<UniqueFd> open(const std::filesystem::path& path);

    UniqueFd fd;
};

} // namespace quillet
