// The private directory where Quillet processes of one user meet: the instance sockets and
// their lock files live there. $XDG_RUNTIME_DIR/quillet when the session has a runtime
// directory, else /tmp/quillet-<uid>. Either is used only when it is a real directory (not
// a symbolic link) owned by the user and closed to everyone else, so no other user can
// plant a socket where Quillet would connect or listen.
#pragma once

#include "core/common/Result.h"

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace quillet::InstanceDirectory {

// Creates the directory (0700) when missing and checks it.
Result<std::filesystem::path> prepare(const char* xdgRuntimeDir, uid_t uid,
                                      const std::filesystem::path& temporaryRoot = "/tmp");
// prepare with this process's environment and real user id.
Result<std::filesystem::path> prepareDefault();

// The part of the file names that tells two X displays apart: ":0" and ":0.0" both give
// ":0", so two sessions of one user never share an instance. Characters that could form a
// path become "_"; a long name is shortened with a digest of the whole; no display gives
// "none".
std::string displayTag(std::string_view display);

} // namespace quillet::InstanceDirectory
