// The machinery the watchers share (process exits, window destruction, desktop changes): a
// thread that waits on descriptors until one is ready or another thread wakes it, and the
// one-shot callbacks it hands to the main thread, which never run once their subscription
// has gone.
#pragma once

#include "core/common/Result.h"
#include "platform/Subscription.h"

#include <poll.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace quillet {

// Runs a call on the main thread, later.
using PostToMainThread = std::function<void(std::function<void()>)>;

class WatchThread {
public:
    struct Wait {
        std::vector<pollfd> descriptors;
        // Milliseconds; -1 waits until a descriptor is ready or the thread is woken.
        int timeoutMs = -1;
    };
    // Runs on the thread before every wait and says what to wait on; nothing ends the
    // thread (its source has gone for good).
    using Prepare = std::function<std::optional<Wait>()>;
    // Runs on the thread after every wait, with the descriptors as polled (none ready when
    // the wait timed out or the thread was woken).
    using Handle = std::function<void(std::span<const pollfd> polled)>;

    // Starts the thread; unavailable when no wake-up descriptor can be made.
    static Result<std::unique_ptr<WatchThread>> start(Prepare prepare, Handle handle);

    WatchThread(const WatchThread&) = delete;
    WatchThread& operator=(const WatchThread&) = delete;
    // Stops the thread and waits for it; prepare and handle are not called afterwards.
    ~WatchThread();

    // Makes the thread prepare and wait again: call after the set of watches changed.
    void wake() const;

private:
    WatchThread(int wakeFd, Prepare prepare, Handle handle);
    void run();

    int wakeFd;
    Prepare prepare;
    Handle handle;
    std::atomic<bool> stopping = false;
    std::thread thread;
};

// One subscriber's callback, delivered at most once on the main thread, and not at all
// once its subscription has been destroyed (destroy subscriptions on the main thread).
class WatchCallback {
public:
    explicit WatchCallback(std::function<void()> callback);

    // The subscriber's handle: destroying it cancels the callback, then runs `unwatch`
    // (which tells the watch thread to drop the watch).
    std::unique_ptr<Subscription> subscription(std::function<void()> unwatch) const;
    // Hands the callback to `post`, where it runs unless cancelled by then.
    void deliver(const PostToMainThread& post);

private:
    std::function<void()> callback;
    std::shared_ptr<std::atomic<bool>> live;
};

} // namespace quillet
