/*
 * Requests are appended under the mutex by post, which then adds one to a non-blocking eventfd.
 * The thread resets that counter with acknowledge and pops requests one by one with take. close
 * sets the flag under the same lock, so each post either lands in the deque that close returns or
 * is refused.
 */
#include "platform/x11/capture/CommandQueue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace quillet {

CommandQueue::CommandQueue() : eventFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CommandQueue::~CommandQueue() {
    if (eventFd >= 0) {
        ::close(eventFd);
    }
}

bool CommandQueue::post(CaptureRequest& request) {
    {
        std::lock_guard lock(mutex);
        if (closed) {
            return false;
        }
        requests.push_back(std::move(request));
    }
    const std::uint64_t one = 1;
    // The counter only has to become non-zero; a full counter is already a wake-up.
    [[maybe_unused]] auto written = ::write(eventFd, &one, sizeof one);
    return true;
}

std::optional<CaptureRequest> CommandQueue::take() {
    std::lock_guard lock(mutex);
    if (requests.empty()) {
        return std::nullopt;
    }
    CaptureRequest request = std::move(requests.front());
    requests.pop_front();
    return request;
}

void CommandQueue::acknowledge() {
    std::uint64_t count = 0;
    // Reading an eventfd returns the counter and resets it to zero; if it is already zero, the
    // non-blocking read fails at once and the result is ignored.
    [[maybe_unused]] auto read = ::read(eventFd, &count, sizeof count);
}

std::deque<CaptureRequest> CommandQueue::close() {
    std::lock_guard lock(mutex);
    closed = true;
    return std::move(requests);
}

} // namespace quillet
