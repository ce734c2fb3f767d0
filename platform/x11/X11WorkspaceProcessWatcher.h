// Process exits, seen by a thread of its own that polls a pidfd per watched process (or, on
// kernels without pidfd_open, checks them every quarter second). Callbacks are handed to
// `post` to be run on the main thread. Also reaps the child processes we start (the URL
// opener) so none is left a zombie.
#pragma once

#include "core/common/Result.h"
#include "platform/Identifiers.h"
#include "platform/Subscription.h"
#include "platform/x11/X11AccessibilityEvents.h"

#include <functional>
#include <memory>
#include <thread>

namespace quillet {

// Alive and not a zombie.
bool isProcessRunning(ProcessId pid);

class X11WorkspaceProcessWatcher {
public:
    explicit X11WorkspaceProcessWatcher(PostToMainThread post);
    X11WorkspaceProcessWatcher(const X11WorkspaceProcessWatcher&) = delete;
    X11WorkspaceProcessWatcher& operator=(const X11WorkspaceProcessWatcher&) = delete;
    ~X11WorkspaceProcessWatcher();

    // `onExit` runs once, through `post`, when the process ends, unless the subscription is
    // gone by then (destroy subscriptions on the main thread). notFound when it has ended.
    Result<std::unique_ptr<Subscription>> watch(ProcessId pid, std::function<void()> onExit);
    // Collects the exit status of our child `pid` once it ends.
    void reapWhenDone(ProcessId pid);

private:
    struct State;
    class ExitWatch;
    static void run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state;
    std::thread thread;
};

} // namespace quillet
