#include "platform/x11/capture/StreamControl.h"

#include <algorithm>

namespace quillet {

StreamControl::StreamControl(std::uint64_t id, CaptureHandlers handlers, int frameRate,
                             Size outputSize)
    : id(id), handlers(std::move(handlers)), rate(std::max(1, frameRate)), size(outputSize) {}

void StreamControl::setFrameRate(int framesPerSecond) {
    rate.store(std::max(1, framesPerSecond), std::memory_order_relaxed);
}

Size StreamControl::outputSize() const {
    std::lock_guard lock(sizeMutex);
    return size;
}

bool StreamControl::setOutputSize(Size pixelSize) {
    std::lock_guard lock(sizeMutex);
    if (size == pixelSize) {
        return false;
    }
    size = pixelSize;
    return true;
}

void StreamControl::setActivity(CaptureActivity activity) {
    CaptureActivity current = state.load();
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
    if (stopped.exchange(true)) {
        return;
    }
    state = CaptureActivity::stopped;
    if (handlers.onError) {
        handlers.onError(error);
    }
}

} // namespace quillet
