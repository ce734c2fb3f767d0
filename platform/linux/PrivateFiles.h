// The files Quillet keeps for the user (settings, remembered pins): read whole with a size cap,
// kept in folders private to the user, and set aside under a new name when they cannot be
// understood, so that nothing is overwritten silently.
#pragma once

#include "core/common/Result.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace quillet {

// The user's home folder: HOME, else the password database's entry; nothing when neither
// names one.
std::optional<std::string> homeFolder();

// Reads at most `limit` bytes; a longer file fails with invalidData, saying so in words that
// follow the file's name ("is larger than ..."); a file that cannot be read fails with io. A
// link is not followed (ELOOP): callers resolve the links they accept first.
Result<std::string> readWholeFile(const std::filesystem::path& path, std::size_t limit);

// Creates every missing folder of `directory` with mode 0700. Folders that already exist keep
// the mode they have.
Status makePrivateDirectories(const std::filesystem::path& directory);

// Makes a rename in `directory` durable; a failure here loses nothing that was written.
void syncDirectory(const std::filesystem::path& directory);

// The name an unreadable `file` is moved to: "<name>.corrupt-<UTC time>", with "-2", "-3"...
// added while that name is taken.
std::filesystem::path asidePath(const std::filesystem::path& file);

} // namespace quillet
