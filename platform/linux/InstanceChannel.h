// How `quillet` processes of one user on one X display find the running instance. The
// instance holds "instance-<display>.lock" (flock) for its whole life and listens on
// "instance-<display>.socket" beside it; whoever holds the lock owns the socket path, so a
// socket left by a dead instance is simply replaced, and of two processes starting at once
// exactly one becomes the instance while the other hands its request over. Both ends check
// that the other runs as the same user.
#pragma once

#include "core/common/Result.h"
#include "platform/linux/FileLock.h"
#include "platform/linux/UniqueFd.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillet {

// Being the display's instance: the lock and the listening socket. Going away closes the
// socket (unless handed on), removes the socket file and then releases the lock.
class InstanceLease {
public:
    InstanceLease(InstanceLease&& other) noexcept;
    InstanceLease& operator=(InstanceLease&& other) noexcept;
    InstanceLease(const InstanceLease&) = delete;
    InstanceLease& operator=(const InstanceLease&) = delete;
    ~InstanceLease();

    // The listening socket, for the event loop to accept on; the caller owns it from then
    // on. -1 when it was taken already.
    int takeListeningSocket() { return listener.release(); }
    const std::filesystem::path& socketPath() const { return socket; }

private:
    friend class InstanceChannel;
    InstanceLease(FileLock lock, UniqueFd listener, std::filesystem::path socket);
    void release();

    std::optional<FileLock> lock;
    UniqueFd listener;
    std::filesystem::path socket;
};

class InstanceChannel {
public:
    // `directory` as InstanceDirectory prepares it; `display` as in $DISPLAY.
    InstanceChannel(std::filesystem::path directory, std::string_view display);
    // The channel of this process's user and $DISPLAY.
    static Result<InstanceChannel> forThisSession();

    const std::filesystem::path& directory() const { return dir; }
    const std::filesystem::path& socketPath() const { return socket; }
    const std::filesystem::path& lockPath() const { return lockFile; }
    // Held shared by every instance while it runs, taken exclusively by a process that
    // edits the preferences file directly, so that never happens under a running
    // instance's feet.
    std::filesystem::path preferencesLockPath() const { return dir / "preferences.lock"; }

    // Becomes the display's instance when no one else is: nothing when another process
    // holds the lock.
    Result<std::optional<InstanceLease>> tryClaim() const;
    // A connection to this display's instance; notFound when none listens.
    Result<UniqueFd> connect() const;
    // Connections to every instance of this user that listens in the directory (one per
    // display), this display's first.
    std::vector<UniqueFd> connectAll() const;

    // Sends one request line and returns the one reply line, without its newline.
    static Result<std::string> exchange(int fd, std::string_view requestLine,
                                        std::size_t maxReplyBytes,
                                        std::chrono::milliseconds timeout);

    // Hands `requestLine` to the running instance and returns its reply line, or, when
    // there is none, makes this process the instance. While another process holds the
    // lock without listening yet (it is starting), tries again until `startTimeout`.
    using ClaimOrReply = std::variant<InstanceLease, std::string>;
    Result<ClaimOrReply> claimOrForward(std::string_view requestLine, std::size_t maxReplyBytes,
                                        std::chrono::milliseconds startTimeout,
                                        std::chrono::milliseconds replyTimeout) const;

private:
    static Result<UniqueFd> connectTo(const std::filesystem::path& path);

    std::filesystem::path dir;
    std::filesystem::path socket;
    std::filesystem::path lockFile;
};

} // namespace quillet
