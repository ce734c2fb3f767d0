// Replaces a file's whole content so that a reader finds the old content or the new, never a
// part of either: the content goes to a temporary file beside the target, reaches the disk,
// and is renamed over the target. A failure leaves the target as it was and no temporary
// file behind. The folder itself is not synced: a caller that needs the rename to survive a
// crash syncs it.
#pragma once

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillet {

struct FileReplacementFailure {
    // No temporary file could be made in the target's folder; otherwise a later step failed.
    bool creatingTemporary = false;
    // The system's reason, in words.
    std::string reason = {};
};

std::expected<void, FileReplacementFailure>
replaceFileContent(const std::filesystem::path& target, std::string_view content, mode_t mode);

} // namespace quillet
