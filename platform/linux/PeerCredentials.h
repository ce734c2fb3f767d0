// Who is at the other end of a connected Unix socket, from the kernel (SO_PEERCRED), so a
// process of another user can never drive Quillet or pose as it.
#pragma once

#include "core/common/Result.h"

#include <sys/types.h>

namespace quillet::PeerCredentials {

// The user id of the process that connected (or accepted) the other end.
Result<uid_t> peerUser(int socketFd);
// permissionDenied unless the peer runs as `expected`.
Status requireUser(int socketFd, uid_t expected);
// requireUser with this process's real user id.
Status requireSameUser(int socketFd);

} // namespace quillet::PeerCredentials
