/*
 * Reads the user id of the peer of a connected Unix socket through SO_PEERCRED. A peer whose uid
 * differs from the expected one, by default this process's real uid, is turned into
 * permissionDenied.
 */
#include "platform/linux/PeerCredentials.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace quillet::PeerCredentials {

Result<uid_t> peerUser(int socketFd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
        const int error = errno;
        return fail(ErrorCode::io,
                    std::string("cannot tell who is connected: ") + std::strerror(error));
    }
    // A shorter result would leave part of the credentials unfilled, so it is treated as unknown.
    if (size != sizeof credentials)
        return fail(ErrorCode::io, "cannot tell who is connected");
    return credentials.uid;
}

Status requireUser(int socketFd, uid_t expected) {
    const auto user = peerUser(socketFd);
    if (!user)
        return std::unexpected(user.error());
    if (*user != expected)
        return fail(ErrorCode::permissionDenied,
                    "refused a connection from user " + std::to_string(*user));
    return {};
}

Status requireSameUser(int socketFd) {
    return requireUser(socketFd, ::getuid());
}

} // namespace quillet::PeerCredentials
