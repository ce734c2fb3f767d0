// Process exits, seen by a watch thread that polls a pidfd per watched process (or, on
// kernels without pidfd_open, checks them every quarter second). Callbacks are handed to
// `post` to be run on the main thread. Also reaps the child processes we start (the URL
// opener) so none is left a zombie.
#pragma once

#include "core/common/Result.h"
#include "platform/Identifiers.h"
#include "platform/Subscription.h"
#include "platform/linux/WatchThread.h"

#include <functional>
#include <memory>

namespace quillet {

// Alive and not a zombie.
bool isProcessRunning(ProcessId pid);

class ProcessExitWatcher {
public:
    // Starts the watch thread; unavailable when it cannot be started.
    static Result<std::unique_ptr<ProcessExitWatcher>> start(PostToMainThread post);
    ProcessExitWatcher(const ProcessExitWatcher&) = delete;
    ProcessExitWatcher& operator=(const ProcessExitWatcher&) = delete;
    ~ProcessExitWatcher();

    // `onExit` runs once, through `post`, when the process ends, unless the subscription is
    // gone by then (destroy subscriptions on the main thread). notFound when it has ended.
    Result<std::unique_ptr<Subscription>> watch(ProcessId pid, std::function<void()> onExit);
    // Collects the exit status of our child `pid` once it ends.
    void reapWhenDone(ProcessId pid);

private:
    struct State;
    ProcessExitWatcher(std::shared_ptr<State> state, std::unique_ptr<WatchThread> thread);

    std::shared_ptr<State> state;
    std::unique_ptr<WatchThread> thread;
};

} // namespace quillet
