// Stands in for the event loop: calls that the platform's threads post for the main thread
// run when the test says.
#pragma once

#include "platform/linux/WatchThread.h"

#include <deque>
#include <functional>
#include <mutex>

namespace quillet::e2e {

class PostedCalls {
public:
    PostToMainThread poster() {
        return [this](std::function<void()> call) {
            std::lock_guard lock(mutex);
            calls.push_back(std::move(call));
        };
    }
    void runPending() {
        std::deque<std::function<void()>> now;
        {
            std::lock_guard lock(mutex);
            now.swap(calls);
        }
        for (auto& call : now)
            call();
    }

private:
    std::mutex mutex;
    std::deque<std::function<void()>> calls;
};

} // namespace quillet::e2e
