/*
 * Watches process exits on a background thread that shares one `State` with the callers under its
 * mutex. `add` and `remove` change the watch list and write to an eventfd so the thread's poll
 * returns and rebuilds its descriptor set. Each pass, the thread drops cancelled watches, polls
 * the pidfds (with a 250 ms timeout only while some watch has no pidfd), takes the ended watches,
 * and then either reaps them or posts their callbacks. Only the thread closes pidfds of live
 * watches, and a posted callback runs only if its `live` flag is still set.
 */
#include "platform/x11/X11WorkspaceProcessWatcher.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace quillet {

namespace {

// Checked on every wake-up when a process could not be given a pidfd.
constexpr int fallbackIntervalMs = 250;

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

// With no readable stat, kill with signal 0 decides: success or EPERM means the process exists.
bool isProcessRunning(ProcessId pid) {
    if (pid <= 0)
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!stat || !std::getline(stat, line))
        return kill(pid, 0) == 0 || errno == EPERM;
    // "pid (comm) S ...": the state follows the last ')' (comm may hold parentheses).
    const auto close = line.rfind(')');
    // In "42 (a) b) S 1", the last ')' is followed by a space and then the state letter. A line
    // too short to hold one counts as running.
    if (close == std::string::npos || close + 2 >= line.size())
        return true;
    const char state = line[close + 2];
    // Z is a zombie and X a dead task; both count as ended.
    return state != 'Z' && state != 'X';
}

struct X11WorkspaceProcessWatcher::State {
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
        std::function<void()> callback;
        // Shared with the ExitWatch; cleared once, by either the subscription's destructor or the
        // posted callback, so `callback` runs at most once.
        std::shared_ptr<std::atomic<bool>> live;
    };

    PostToMainThread post;
    int wakeFd = -1;
    std::mutex mutex;
    bool stopping = false;
    std::vector<Watch> watches;
    std::uint64_t nextId = 1;

    // Runs when the last owner lets go; the thread holds one, so this happens only after run() has
    // returned.
    ~State() {
        for (const Watch& w : watches)
            if (w.fd >= 0)
                close(w.fd);
        if (wakeFd >= 0)
            close(wakeFd);
    }

    void wake() const {
        const std::uint64_t one = 1;
        (void)!write(wakeFd, &one, sizeof one);
    }

    // Gives the watch its id, which it returns.
    std::uint64_t add(Watch watch) {
        std::uint64_t id = 0;
        {
            std::lock_guard lock(mutex);
            id = watch.id = nextId++;
            watches.push_back(std::move(watch));
        }
        // Woken after the lock is released, so the thread's next pass polls the new descriptor.
        wake();
        return id;
    }

    void remove(std::uint64_t id) {
        {
            std::lock_guard lock(mutex);
            for (Watch& w : watches)
                if (w.id == id)
                    w.cancelled = true;
        }
        wake();
    }

    // With the lock held.
    void dropCancelled() {
        std::erase_if(watches, [](const Watch& w) {
            if (!w.cancelled)
                return false;
            if (w.fd >= 0)
                close(w.fd);
            return true;
        });
    }

    // Takes the watches whose process has ended out of the list.
    std::vector<Watch> takeEnded(const std::vector<pollfd>& polled) {
        std::lock_guard lock(mutex);
        std::vector<Watch> ended;
        std::erase_if(watches, [&](Watch& w) {
            // Left for dropCancelled on the next pass, so no callback is posted for it.
            if (w.cancelled)
                return false;
            bool done = false;
            if (w.fd >= 0) {
                // Only descriptors in the set just polled count; a watch added since then waits
                // for the next pass.
                for (const pollfd& p : polled)
                    if (p.fd == w.fd && (p.revents & (POLLIN | POLLHUP | POLLERR)))
                        done = true;
            } else {
                // Descriptor-less watches are checked on every wake-up, at least every 250 ms.
                done = !isProcessRunning(w.pid);
            }
            if (!done)
                return false;
            if (w.fd >= 0)
                close(w.fd);
            ended.push_back(std::move(w));
            return true;
        });
        return ended;
    }
};

class X11WorkspaceProcessWatcher::ExitWatch final : public Subscription {
public:
    ExitWatch(std::weak_ptr<State> state, std::uint64_t id, std::shared_ptr<std::atomic<bool>> live)
        : state(std::move(state)), id(id), live(std::move(live)) {}
    ~ExitWatch() override {
        // Cleared first, so a callback already posted but not yet run does nothing.
        live->store(false);
        // The watcher may be destroyed before its subscriptions; then there is nothing to remove.
        if (auto alive = state.lock())
            alive->remove(id);
    }

private:
    std::weak_ptr<State> state;
    std::uint64_t id;
    std::shared_ptr<std::atomic<bool>> live;
};

X11WorkspaceProcessWatcher::X11WorkspaceProcessWatcher(PostToMainThread post)
    : state(std::make_shared<State>()) {
    state->post = std::move(post);
    state->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The lambda holds its own copy of `state`, which keeps it alive for the thread.
    thread = std::thread([s = state] { run(s); });
}

X11WorkspaceProcessWatcher::~X11WorkspaceProcessWatcher() {
    {
        std::lock_guard lock(state->mutex);
        // Set under the lock; the thread sees it at the top of its next pass and returns, so
        // join() does not hang.
        state->stopping = true;
    }
    state->wake();
    thread.join();
}

Result<std::unique_ptr<Subscription>>
X11WorkspaceProcessWatcher::watch(ProcessId pid, std::function<void()> onExit) {
    if (!isProcessRunning(pid))
        return fail(ErrorCode::notFound, "the application has quit");
    const int fd = openPidFd(pid);
    // ESRCH means the process ended between the two checks; any other failure leaves `fd` at -1
    // and the watch falls back to polling.
    if (fd < 0 && errno == ESRCH)
        return fail(ErrorCode::notFound, "the application has quit");
    auto live = std::make_shared<std::atomic<bool>>(true);
    State::Watch entry;
    entry.pid = pid;
    entry.fd = fd;
    entry.callback = std::move(onExit);
    entry.live = live;
    const std::uint64_t id = state->add(std::move(entry));
    return std::make_unique<ExitWatch>(state, id, std::move(live));
}

void X11WorkspaceProcessWatcher::reapWhenDone(ProcessId pid) {
    State::Watch entry;
    entry.pid = pid;
    entry.fd = openPidFd(pid);
    entry.reap = true;
    state->add(std::move(entry));
}

void X11WorkspaceProcessWatcher::run(const std::shared_ptr<State>& state) {
    for (;;) {
        std::vector<pollfd> fds{{state->wakeFd, POLLIN, 0}};
        bool needsPolling = false;
        {
            std::lock_guard lock(state->mutex);
            if (state->stopping)
                return;
            state->dropCancelled();
            for (const auto& w : state->watches) {
                if (w.fd >= 0)
                    fds.push_back({w.fd, POLLIN, 0});
                else
                    needsPolling = true;
            }
        }
        // Blocks with no timeout when every watch has a pidfd. Any error other than EINTR ends the
        // thread.
        if (poll(fds.data(), fds.size(), needsPolling ? fallbackIntervalMs : -1) < 0 &&
            errno != EINTR)
            return;
        if (fds[0].revents & POLLIN) {
            std::uint64_t count = 0;
            (void)!read(state->wakeFd, &count, sizeof count);
        }
        for (auto& ended : state->takeEnded(fds)) {
            if (ended.reap) {
                // WNOHANG, since the child has already ended and is only being reaped.
                waitpid(ended.pid, nullptr, WNOHANG);
                continue;
            }
            // The callback is moved into the posted task, and `live` is checked on the main
            // thread, where subscriptions are destroyed.
            state->post([callback = std::move(ended.callback), live = ended.live] {
                if (live->exchange(false))
                    callback();
            });
        }
    }
}

} // namespace quillet
