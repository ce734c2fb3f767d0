/*
 * Holds one capture stream's state shared between the capture thread and the stream's owner. The
 * frame rate is a relaxed atomic; output sizes and the presentation are guarded by sizeMutex;
 * delivery, end and stop share callbackMutex, so once stop returns no handler is running and none
 * is called afterwards.
 */
#include "platform/x11/capture/StreamControl.h"

#include <algorithm>

namespace quillet {

// A frame rate of zero or below is raised to 1 here and in setFrameRate.
StreamControl::StreamControl(std::uint64_t id, CaptureHandlers handlers, int frameRate,
                             Size outputSize, Size secondaryOutputSize)
    : id(id), handlers(std::move(handlers)),
      rate(std::max(1, frameRate)), sizes{outputSize, secondaryOutputSize} {}

void StreamControl::setFrameRate(int framesPerSecond) {
    rate.store(std::max(1, framesPerSecond), std::memory_order_relaxed);
}

StreamControl::OutputSizes StreamControl::outputSizes() const {
    std::lock_guard lock(sizeMutex);
    return sizes;
}

bool StreamControl::setOutputSizes(OutputSizes wanted) {
    std::lock_guard lock(sizeMutex);
    if (sizes == wanted) {
        // False when nothing changed, so the caller can skip a resize.
        return false;
    }
    sizes = wanted;
    return true;
}

std::shared_ptr<const FramePresentation> StreamControl::presentation() const {
    std::lock_guard lock(sizeMutex);
    return target;
}

void StreamControl::setPresentation(std::optional<FramePresentation> presentation) {
    // Built outside the lock to keep it short; nullopt clears the presentation to null.
    auto shared = presentation ? std::make_shared<const FramePresentation>(std::move(*presentation))
                               : nullptr;
    std::lock_guard lock(sizeMutex);
    target = std::move(shared);
}

void StreamControl::setActivity(CaptureActivity activity) {
    CaptureActivity current = state.load();
    // compare_exchange_weak reloads current on failure, so a stop that lands meanwhile ends the
    // loop and stopped is never overwritten.
    while (current != CaptureActivity::stopped && !state.compare_exchange_weak(current, activity)) {
    }
}

void StreamControl::stop() {
    std::lock_guard lock(callbackMutex);
    stopped = true;
    state = CaptureActivity::stopped;
}

void StreamControl::deliver(CapturedFrame frame) {
    std::lock_guard lock(callbackMutex);
    if (stopped || !handlers.onFrame) {
        return;
    }
    handlers.onFrame(std::move(frame));
}

void StreamControl::end(const Error& error) {
    std::lock_guard lock(callbackMutex);
    // exchange makes onError run at most once and never after stop.
    if (stopped.exchange(true)) {
        return;
    }
    state = CaptureActivity::stopped;
    if (handlers.onError) {
        handlers.onError(error);
    }
}

} // namespace quillet
