/*
 * Keeps one running Quillet per display and lets later launches hand it a request. A starting
 * process calls claimOrForward. It first connects to the display's Unix socket and, if an instance
 * answers, returns the reply. If nobody listens, it tries the exclusive lock and, holding it,
 * binds a fresh socket and returns an InstanceLease. The lease owns the lock, the listener and the
 * path, and removes the path only while it holds the lock. Connections are checked for the same
 * user.
 */
#include "platform/linux/InstanceChannel.h"

#include "platform/linux/ErrnoText.h"
#include "platform/linux/InstanceDirectory.h"
#include "platform/linux/PeerCredentials.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace quillet {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::string_view socketPrefix = "instance-";
constexpr std::string_view socketSuffix = ".socket";
constexpr auto startPollInterval = std::chrono::milliseconds(20);

// The path plus its terminating NUL must fit in sun_path, which is why a length equal to the
// buffer's size is already too long.
Result<sockaddr_un> addressOf(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    if (text.size() >= sizeof address.sun_path)
        return fail(ErrorCode::unavailable,
                    "the socket path " + text + " is too long for a Unix socket");
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

int remainingMilliseconds(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // The value is clamped to 0 through 60000. A deadline that has passed gives 0, so poll only
    // checks and returns at once, instead of getting a negative value that would wait without end.
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// Waits for `events` on fd until the deadline; false on time-out.
Result<bool> waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, remainingMilliseconds(deadline));
        if (ready > 0)
            return true;
        if (ready == 0)
            return false;
        if (errno != EINTR) {
            const int error = errno;
            return fail(ErrorCode::io,
                        "waiting for the running Quillet failed: " + errnoText(error));
        }
    }
}

} // namespace

InstanceLease::InstanceLease(FileLock held, UniqueFd listening, fs::path path)
    : lock(std::move(held)), listener(std::move(listening)), socket(std::move(path)) {}

// The moved-from lease is left with no lock and an empty path, so the release() in its destructor
// unlinks nothing.
InstanceLease::InstanceLease(InstanceLease&& other) noexcept
    : lock(std::exchange(other.lock, std::nullopt)), listener(std::move(other.listener)),
      socket(std::exchange(other.socket, fs::path())) {}

InstanceLease& InstanceLease::operator=(InstanceLease&& other) noexcept {
    if (this != &other) {
        // The current lease is released first, which removes its socket path if it held the lock,
        // before it takes over the other's.
        release();
        lock = std::exchange(other.lock, std::nullopt);
        listener = std::move(other.listener);
        socket = std::exchange(other.socket, fs::path());
    }
    return *this;
}

InstanceLease::~InstanceLease() {
    release();
}

void InstanceLease::release() {
    listener.reset();
    // Only the lock holder may remove the socket path: once the lock is gone, the path may
    // already belong to the next instance.
    if (lock && !socket.empty())
        ::unlink(socket.c_str());
    lock.reset();
    socket.clear();
}

InstanceChannel::InstanceChannel(fs::path directory, std::string_view display)
    : dir(std::move(directory)) {
    // The socket and the lock share one name per display tag, instance-<tag>.socket and
    // instance-<tag>.lock, so every process for the same display meets at the same pair.
    const std::string name = std::string(socketPrefix) + InstanceDirectory::displayTag(display);
    socket = dir / (name + std::string(socketSuffix));
    lockFile = dir / (name + ".lock");
}

Result<InstanceChannel> InstanceChannel::forThisSession() {
    auto directory = InstanceDirectory::prepareDefault();
    if (!directory)
        return std::unexpected(directory.error());
    const char* display = std::getenv("DISPLAY");
    // An unset DISPLAY is passed to displayTag as an empty string.
    return InstanceChannel(*directory, display ? display : "");
}

Result<std::optional<InstanceLease>> InstanceChannel::tryClaim() const {
    auto lock = FileLock::tryAcquire(lockFile, FileLock::Mode::exclusive);
    if (!lock)
        return std::unexpected(lock.error());
    if (!*lock)
        return std::optional<InstanceLease>();

    // The address is checked before anything is removed, so a path that is too long fails without
    // touching the folder.
    const auto address = addressOf(socket);
    if (!address)
        return std::unexpected(address.error());
    // Whatever is at the path was left by an instance that no longer holds the lock.
    if (::unlink(socket.c_str()) != 0 && errno != ENOENT) {
        const int error = errno;
        return fail(ErrorCode::io,
                    "cannot remove the old socket " + socket.string() + ": " + errnoText(error));
    }
    UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener) {
        const int error = errno;
        return fail(ErrorCode::io, "cannot create a socket: " + errnoText(error));
    }
    if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) !=
            0 ||
        ::listen(listener.get(), 16) != 0) {
        const int error = errno;
        return fail(ErrorCode::io, "cannot listen on " + socket.string() + ": " + errnoText(error));
    }
    return std::optional<InstanceLease>(
        InstanceLease(std::move(**lock), std::move(listener), socket));
}

// ENOENT (no socket file) and ECONNREFUSED (a file with no listener) both become notFound. That is
// the one error claimOrForward treats as a reason to try claiming.
Result<UniqueFd> InstanceChannel::connectTo(const fs::path& path) {
    const auto address = addressOf(path);
    if (!address)
        return std::unexpected(address.error());
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) {
        const int error = errno;
        return fail(ErrorCode::io, "cannot create a socket: " + errnoText(error));
    }
    int result;
    do
        result = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        if (error == ENOENT || error == ECONNREFUSED)
            return fail(ErrorCode::notFound, "Quillet is not running");
        return fail(ErrorCode::io, "cannot connect to " + path.string() + ": " + errnoText(error));
    }
    // A socket that accepts but is served by another user is refused as permissionDenied. The
    // descriptor closes when it goes out of scope.
    if (auto same = PeerCredentials::requireSameUser(fd.get()); !same)
        return fail(ErrorCode::permissionDenied,
                    path.string() + " is served by another user; not using it");
    return fd;
}

Result<UniqueFd> InstanceChannel::connect() const {
    return connectTo(socket);
}

std::vector<UniqueFd> InstanceChannel::connectAll() const {
    // This session's socket stays first and only the rest are sorted, so the own display is tried
    // before the others found in the folder. Sockets that refuse are skipped silently. A folder
    // that cannot be listed leaves only the own socket.
    std::vector<fs::path> sockets{socket};
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(socketPrefix) && name.ends_with(socketSuffix) &&
            entry.path() != socket)
            sockets.push_back(entry.path());
    }
    std::sort(sockets.begin() + 1, sockets.end());
    std::vector<UniqueFd> connections;
    for (const auto& path : sockets) {
        if (auto fd = connectTo(path))
            connections.push_back(std::move(*fd));
    }
    return connections;
}

Result<std::string> InstanceChannel::exchange(int fd, std::string_view requestLine,
                                              std::size_t maxReplyBytes,
                                              std::chrono::milliseconds timeout) {
    // One deadline covers both sending and waiting for the reply, so a slow send leaves less time
    // to answer.
    const auto deadline = Clock::now() + timeout;
    std::size_t sent = 0;
    while (sent < requestLine.size()) {
        const auto writable = waitFor(fd, POLLOUT, deadline);
        if (!writable)
            return std::unexpected(writable.error());
        if (!*writable)
            return fail(ErrorCode::cancelled, "the running Quillet does not take the request");
        const ssize_t put = ::send(fd, requestLine.data() + sent, requestLine.size() - sent,
                                   MSG_NOSIGNAL | MSG_DONTWAIT);
        // EAGAIN after poll reported the socket writable just loops back to poll. Nothing is sent
        // twice, because sent grows only by what send took.
        if (put < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (put < 0) {
            const int error = errno;
            return fail(ErrorCode::io,
                        "sending to the running Quillet failed: " + errnoText(error));
        }
        sent += static_cast<std::size_t>(put);
    }

    std::string reply;
    std::size_t scanned = 0;
    char buffer[16384];
    for (;;) {
        // Only bytes added since the last pass are searched; scanned moves to the end after each
        // search.
        const auto end = reply.find('\n', scanned);
        scanned = reply.size();
        // The limit applies to the line without its newline, or to everything read so far when no
        // newline has come. With a limit of 10, an 11-byte line fails even when its newline
        // arrives in the same read.
        if (std::min(end, reply.size()) > maxReplyBytes)
            return fail(ErrorCode::invalidData, "the running Quillet's answer is too long");
        if (end != std::string::npos) {
            // Anything after the first newline is dropped; the reply is that one line without its
            // newline.
            reply.resize(end);
            return reply;
        }
        const auto readable = waitFor(fd, POLLIN, deadline);
        if (!readable)
            return std::unexpected(readable.error());
        if (!*readable)
            return fail(ErrorCode::cancelled, "the running Quillet did not answer in time");
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got < 0) {
            const int error = errno;
            return fail(ErrorCode::io,
                        "reading the running Quillet's answer failed: " + errnoText(error));
        }
        if (got == 0)
            return fail(ErrorCode::io,
                        "the running Quillet closed the connection without an answer");
        reply.append(buffer, static_cast<std::size_t>(got));
    }
}

Result<InstanceChannel::ClaimOrReply>
InstanceChannel::claimOrForward(std::string_view requestLine, std::size_t maxReplyBytes,
                                std::chrono::milliseconds startTimeout,
                                std::chrono::milliseconds replyTimeout) const {
    // startTimeout bounds only the wait for a lock holder to start answering. Once connected,
    // replyTimeout governs the exchange.
    const auto deadline = Clock::now() + startTimeout;
    for (;;) {
        auto connection = connect();
        if (connection) {
            auto reply = exchange(connection->get(), requestLine, maxReplyBytes, replyTimeout);
            if (!reply)
                return std::unexpected(reply.error());
            return ClaimOrReply(std::move(*reply));
        }
        // Only notFound means nobody listens. Any other connect failure, such as a socket served
        // by another user, ends the attempt.
        if (connection.error().code != ErrorCode::notFound)
            return std::unexpected(connection.error());
        auto lease = tryClaim();
        if (!lease)
            return std::unexpected(lease.error());
        if (*lease)
            return ClaimOrReply(std::move(**lease));
        // Reaching here means another process holds the lock while its socket is missing or
        // refuses. Polling every 20 ms gives it until the deadline to start answering.
        if (Clock::now() >= deadline)
            return fail(ErrorCode::unavailable, "another Quillet holds " + lockFile.string() +
                                                    " but does not answer on " + socket.string());
        std::this_thread::sleep_for(startPollInterval);
    }
}

} // namespace quillet
