// What a stream's handle (any thread) and the capture thread share: the handlers, the values
// the owner may change while frames flow (atomics, or the output sizes and the presentation
// under a lock), the activity, and the stopped flag with the lock that keeps a handler from
// running after stop() has returned.
#pragma once

#include "platform/CaptureService.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace quillet {

class StreamControl {
public:
    StreamControl(std::uint64_t id, CaptureHandlers handlers, int frameRate, Size outputSize,
                  Size secondaryOutputSize);

    const std::uint64_t id;

    int frameRate() const { return rate.load(std::memory_order_relaxed); }
    void setFrameRate(int framesPerSecond);
    struct OutputSizes {
        Size primary;
        Size secondary;
        friend bool operator==(const OutputSizes&, const OutputSizes&) = default;
    };
    OutputSizes outputSizes() const;
    // False when the sizes are already the current ones.
    bool setOutputSizes(OutputSizes sizes);
    // Null for none.
    std::shared_ptr<const FramePresentation> presentation() const;
    void setPresentation(std::optional<FramePresentation> presentation);

    CaptureReadPath readPath() const { return path.load(std::memory_order_relaxed); }
    void setReadPath(CaptureReadPath readPath) { path.store(readPath, std::memory_order_relaxed); }

    CaptureActivity activity() const { return state.load(); }
    // Ignored once stopped, so a stopped stream keeps saying so.
    void setActivity(CaptureActivity activity);

    // Marks the stream stopped; once this returns no handler runs (a call from inside a
    // handler on the capture thread returns at once and the handler finishes).
    void stop();
    bool isStopped() const { return stopped.load(); }

    // On the capture thread: hands a frame to onFrame unless stopped.
    void deliver(CapturedFrame frame);
    // On the capture thread: ends the stream with `error` (onError once, nothing after).
    void end(const Error& error);

private:
    CaptureHandlers handlers;
    std::atomic<int> rate;
    mutable std::mutex sizeMutex;
    OutputSizes sizes;
    std::shared_ptr<const FramePresentation> target;
    std::atomic<CaptureReadPath> path{CaptureReadPath::none};
    std::atomic<CaptureActivity> state{CaptureActivity::starting};
    std::atomic<bool> stopped{false};
    // Held while a handler runs; recursive so a handler may stop its own stream.
    std::recursive_mutex callbackMutex;
};

} // namespace quillet
