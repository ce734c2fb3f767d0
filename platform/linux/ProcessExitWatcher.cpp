/*
 * Tells subscribers when a process ends, and reaps the children passed to reapWhenDone. State
 * holds the list of watches under one mutex, shared by the main thread (watch, reapWhenDone,
 * destroying a subscription) and the watch thread (prepare, handle). Each add or cancel wakes the
 * thread so it rebuilds its poll set. Only the thread removes watches and closes their
 * descriptors. Watches without a pidfd make it wake every 250 ms and read /proc. Ended watches are
 * taken out under the lock, then reaped or delivered after it is released.
 */
#include "platform/linux/ProcessExitWatcher.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace quillet {

namespace {

// Checked on every wake-up when a process could not be given a pidfd.
constexpr int fallbackIntervalMs = 250;

// Returns a pidfd, or -1 with errno set; it is ENOSYS when the headers define no syscall number
// for pidfd_open.
int openPidFd(ProcessId pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

} // namespace

// Reads the state letter from /proc/<pid>/stat. When that cannot be read, it falls back to
// kill(pid, 0), where EPERM still means a process exists but belongs to someone else.
bool isProcessRunning(ProcessId pid) {
    if (pid <= 0)
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!stat || !std::getline(stat, line))
        return kill(pid, 0) == 0 || errno == EPERM;
    // "pid (comm) S ...": the state follows the last ')' (comm may hold parentheses).
    const auto close = line.rfind(')');
    // Example: "12 (a) b) Z 1" gives the second ')' as close, and line[close + 2] is 'Z', so the
    // process is not running. A line too short to hold a state counts as running.
    if (close == std::string::npos || close + 2 >= line.size())
        return true;
    const char state = line[close + 2];
    return state != 'Z' && state != 'X';
}

// Owned jointly by the watcher and the thread's two callbacks. Subscriptions hold only a weak
// pointer.
struct ProcessExitWatcher::State {
    struct Watch {
        std::uint64_t id = 0;
        ProcessId pid = 0;
        // -1 when the kernel gave none: checked by polling.
        int fd = -1;
        // Our own child: reaped when it ends, nobody is told.
        bool reap = false;
        // The subscription is gone; the thread drops the watch (only it closes descriptors,
        // so a number it is polling is never reused under it).
        bool cancelled = false;
        std::optional<WatchCallback> callback;
    };

    PostToMainThread post;
    // Set once the thread runs; used on the main thread only.
    WatchThread* thread = nullptr;
    std::mutex mutex;
    std::vector<Watch> watches;
    // Ids start at 1 and are only ever incremented under the mutex, so each watch of this watcher
    // gets its own id.
    std::uint64_t nextId = 1;

    // Runs after the watch thread has been joined: the thread member is destroyed first and
    // releases the callbacks' copies of the pointer. So no descriptor closed here is still being
    // polled.
    ~State() {
        for (const Watch& w : watches)
            if (w.fd >= 0)
                close(w.fd);
    }

    std::uint64_t newId() {
        std::lock_guard lock(mutex);
        return nextId++;
    }

    void add(Watch watch) {
        {
            std::lock_guard lock(mutex);
            watches.push_back(std::move(watch));
        }
        // Set by the constructor before watch or reapWhenDone can run. Waking makes the thread
        // include the new descriptor, or start its 250 ms checks.
        thread->wake();
    }

    // An id that is no longer listed, for example one takeEnded already removed, matches nothing
    // and changes nothing.
    void cancel(std::uint64_t id) {
        {
            std::lock_guard lock(mutex);
            for (Watch& w : watches)
                if (w.id == id)
                    w.cancelled = true;
        }
        thread->wake();
    }

    // On the watch thread: drops cancelled watches and says what to wait on.
    WatchThread::Wait prepare() {
        std::lock_guard lock(mutex);
        std::erase_if(watches, [](const Watch& w) {
            if (!w.cancelled)
                return false;
            if (w.fd >= 0)
                close(w.fd);
            return true;
        });
        // Example: two watches with pidfds and one without give two descriptors and a 250 ms
        // timeout. With none lacking a pidfd, the wait is unbounded (-1).
        WatchThread::Wait wait;
        for (const Watch& w : watches) {
            if (w.fd >= 0)
                wait.descriptors.push_back({w.fd, POLLIN, 0});
            else
                wait.timeoutMs = fallbackIntervalMs;
        }
        return wait;
    }

    // On the watch thread: takes the watches whose process has ended out of the list.
    std::vector<Watch> takeEnded(std::span<const pollfd> polled) {
        std::lock_guard lock(mutex);
        std::vector<Watch> ended;
        std::erase_if(watches, [&](Watch& w) {
            if (w.cancelled)
                return false;
            bool done = false;
            if (w.fd >= 0) {
                for (const pollfd& p : polled)
                    if (p.fd == w.fd && (p.revents & (POLLIN | POLLHUP | POLLERR)))
                        done = true;
            } else {
                done = !isProcessRunning(w.pid);
            }
            if (!done)
                return false;
            // The descriptor is closed here because its watch leaves the list, and nothing else
            // would close it.
            if (w.fd >= 0)
                close(w.fd);
            ended.push_back(std::move(w));
            return true;
        });
        return ended;
    }

    void handle(std::span<const pollfd> polled) {
        // Runs outside the lock. WNOHANG cannot block, because the process has already ended (a
        // pidfd became ready, or /proc shows a zombie).
        for (Watch& ended : takeEnded(polled)) {
            if (ended.reap)
                waitpid(ended.pid, nullptr, WNOHANG);
            else
                ended.callback->deliver(post);
        }
    }
};

// prepare never returns nothing, so the thread runs until the WatchThread is destroyed.
Result<std::unique_ptr<ProcessExitWatcher>> ProcessExitWatcher::start(PostToMainThread post) {
    auto state = std::make_shared<State>();
    state->post = std::move(post);
    auto thread =
        WatchThread::start([state] { return std::optional(state->prepare()); },
                           [state](std::span<const pollfd> polled) { state->handle(polled); });
    if (!thread)
        return std::unexpected(thread.error());
    return std::unique_ptr<ProcessExitWatcher>(
        new ProcessExitWatcher(std::move(state), std::move(*thread)));
}

ProcessExitWatcher::ProcessExitWatcher(std::shared_ptr<State> state,
                                       std::unique_ptr<WatchThread> thread)
    : state(std::move(state)), thread(std::move(thread)) {
    // Gives State the pointer that add and cancel use to wake the thread.
    this->state->thread = this->thread.get();
}

ProcessExitWatcher::~ProcessExitWatcher() = default;

Result<std::unique_ptr<Subscription>> ProcessExitWatcher::watch(ProcessId pid,
                                                                std::function<void()> onExit) {
    // Checks /proc first. A pidfd_open failing with ESRCH also means the process is gone. Any
    // other failure leaves fd at -1, and the watch is polled instead.
    if (!isProcessRunning(pid))
        return fail(ErrorCode::notFound, "the application has quit");
    const int fd = openPidFd(pid);
    if (fd < 0 && errno == ESRCH)
        return fail(ErrorCode::notFound, "the application has quit");
    State::Watch entry;
    entry.id = state->newId();
    entry.pid = pid;
    entry.fd = fd;
    entry.callback.emplace(std::move(onExit));
    // The weak pointer makes destroying a subscription after the watcher is gone do nothing.
    auto subscription =
        entry.callback->subscription([weak = std::weak_ptr<State>(state), id = entry.id] {
            if (const auto alive = weak.lock())
                alive->cancel(id);
        });
    state->add(std::move(entry));
    return subscription;
}

// Does not check whether the process is running. If pidfd_open fails, the watch is polled through
// /proc like any other.
void ProcessExitWatcher::reapWhenDone(ProcessId pid) {
    State::Watch entry;
    entry.id = state->newId();
    entry.pid = pid;
    entry.fd = openPidFd(pid);
    entry.reap = true;
    state->add(std::move(entry));
}

} // namespace quillet
