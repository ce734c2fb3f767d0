// Requests to the capture thread from any thread: queued under a lock, with an eventfd that
// wakes the thread's poll(). Once closed (the thread has ended) nothing more is accepted.
#pragma once

#include "platform/CaptureService.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

namespace quillet {

class StreamControl;

struct StartRequest {
    CaptureConfiguration configuration;
    std::shared_ptr<StreamControl> control;
    CaptureService::StartCompletion completion;
};
// The stream was stopped: give back its X resources.
struct ReleaseRequest {
    std::uint64_t stream = 0;
};
// The stream's output size changed: deliver a frame at the new size even if the picture did
// not change.
struct RefreshRequest {
    std::uint64_t stream = 0;
};
struct ThumbnailRequest {
    WindowId window = 0;
    Size pixelSize;
    CaptureService::ThumbnailCompletion completion;
};
// Only wakes the thread (a frame rate changed, so the wait until the next frame changes).
struct WakeRequest {};

using CaptureRequest =
    std::variant<StartRequest, ReleaseRequest, RefreshRequest, ThumbnailRequest, WakeRequest>;

class CommandQueue {
public:
    CommandQueue();
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;
    ~CommandQueue();

    // False (and the request is handed back untouched) once the queue is closed.
    bool post(CaptureRequest& request);
    std::optional<CaptureRequest> take();
    // Readable while requests wait.
    int fd() const { return eventFd; }
    // Clears the wake-up; called by the thread before it drains the queue.
    void acknowledge();
    // Refuses every later request and returns the ones still waiting.
    std::deque<CaptureRequest> close();

private:
    std::mutex mutex;
    std::deque<CaptureRequest> requests;
    bool closed = false;
    int eventFd = -1;
};

} // namespace quillet
