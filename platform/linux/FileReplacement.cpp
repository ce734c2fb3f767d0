/*
 * Writes content atomically through a temporary sibling file. mkstemp makes the file, fchmod sets
 * the final mode, writeWhole and fsync put the bytes on disk, and rename swaps the file over the
 * target. Every failure after the file exists goes through abandon, which unlinks the temporary
 * file.
 */
#include "platform/linux/FileReplacement.h"

#include "platform/linux/ErrnoText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillet {

namespace {

// The errno of the first failed write; 0 once all of `text` is written.
int writeWhole(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // A short write is normal; the loop resumes from the first unwritten byte until all of
        // text is out.
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return errno;
        done += static_cast<std::size_t>(put);
    }
    return 0;
}

} // namespace

std::expected<void, FileReplacementFailure>
replaceFileContent(const std::filesystem::path& target, std::string_view content, mode_t mode) {
    std::string temporary =
        (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return std::unexpected(FileReplacementFailure{true, errnoText(errno)});
    auto abandon = [&](int error) {
        ::unlink(temporary.c_str());
        return std::unexpected(FileReplacementFailure{false, errnoText(error)});
    };
    // fchmod runs first. If it fails, writing is skipped and its errno carries through to abandon.
    int error = ::fchmod(fd, mode) != 0 ? errno : writeWhole(fd, content);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        return abandon(error);
    }
    if (::close(fd) != 0)
        return abandon(errno);
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return abandon(errno);
    return {};
}

} // namespace quillet
