// What the capture e2e tests share: a sink that collects a stream's frames and errors from the
// capture thread, a start that waits for its completion, and pixel checks.
#pragma once

#include "platform/CaptureService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quillet::e2e {

// Gathers what a capture stream delivers so a test thread can wait on it. handlers() gives
// callbacks that append frames and errors under one mutex and wake the condition variable, and the
// wait methods sleep on that variable until a match or a deadline. Frames are read through a
// cursor, so each wait looks only at frames after the last one it returned or skipped; errors are
// counted, and the first one is reported. startStream turns the service's completion callback into
// a bounded wait, and hasColour and isUniformly check the pixels of the images that come back.
class FrameSink {
public:
    CaptureHandlers handlers() {
        // Both callbacks hold a raw this, so the sink must outlive every stream started with them;
        // they may run on the capture thread, hence the lock.
        return {[this](CapturedFrame frame) {
                    std::lock_guard lock(mutex);
                    frames.push_back(std::move(frame));
                    changed.notify_all();
                },
                [this](Error error) {
                    std::lock_guard lock(mutex);
                    errors.push_back(std::move(error));
                    changed.notify_all();
                }};
    }

    // The first frame not yet looked at that satisfies `condition`, waiting for new frames
    // until the deadline.
    std::optional<CapturedFrame>
    waitForFrame(const std::function<bool(const CapturedFrame&)>& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex);
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            // Only frames after the cursor are scanned; frames that fail the condition are passed
            // over for good, so a later wait with another condition never sees them.
            for (; cursor < frames.size(); ++cursor) {
                if (condition(frames[cursor])) {
                    return frames[cursor++];
                }
            }
            // A timeout ends the wait only if no unseen frame arrived meanwhile; any wake-up,
            // spurious or not, goes back to scanning.
            if (changed.wait_until(lock, deadline) == std::cv_status::timeout &&
                cursor == frames.size()) {
                return std::nullopt;
            }
        }
    }
    std::optional<CapturedFrame>
    waitForAnyFrame(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return waitForFrame([](const CapturedFrame&) { return true; }, timeout);
    }

    std::optional<Error>
    waitForError(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex);
        // Returns the first error ever received, not the newest, and leaves it stored for later
        // calls.
        changed.wait_for(lock, timeout, [&] { return !errors.empty(); });
        return errors.empty() ? std::nullopt : std::optional(errors.front());
    }

    std::size_t frameCount() {
        std::lock_guard lock(mutex);
        return frames.size();
    }
    std::size_t errorCount() {
        std::lock_guard lock(mutex);
        return errors.size();
    }
    // Frames from now on are new.
    void skipReceived() {
        std::lock_guard lock(mutex);
        cursor = frames.size();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<CapturedFrame> frames;
    std::vector<Error> errors;
    std::size_t cursor = 0;
};

// Starts a stream and waits for the completion.
inline Result<std::shared_ptr<CaptureStream>>
startStream(CaptureService& service, CaptureConfiguration configuration, FrameSink& sink) {
    std::promise<Result<std::shared_ptr<CaptureStream>>> done;
    auto result = done.get_future();
    service.startStream(std::move(configuration), sink.handlers(),
                        [&](Result<std::shared_ptr<CaptureStream>> r) { done.set_value(r); });
    // If the completion does not arrive within 10 s, an internal error is returned instead of
    // blocking the test.
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        return fail(ErrorCode::internal, "the start did not complete");
    }
    return result.get();
}

// Every pixel of `area` (all of the image when empty) is `rgb` (0xRRGGBB).
inline ::testing::AssertionResult hasColour(const PixelImage& image, std::uint32_t rgb, int x = 0,
                                            int y = 0, int width = 0, int height = 0) {
    // A zero width means the rest of the image from (x, y), and the given height is then ignored;
    // hasColour(image, red) therefore checks every pixel.
    if (width == 0) {
        width = image.width - x;
        height = image.height - y;
    }
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column) {
            // Only the low 24 bits are compared, so the alpha byte never matters.
            const std::uint32_t found = image.pixel(column, row) & 0xffffff;
            if (found != rgb) {
                return ::testing::AssertionFailure()
                       << "pixel (" << column << ", " << row << ") of a " << image.width << "x"
                       << image.height << " frame is " << std::hex << found << ", not " << rgb;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

inline bool isUniformly(const CapturedFrame& frame, std::uint32_t rgb) {
    // A null image counts as not uniform rather than matching trivially.
    return !frame.image.isNull() && hasColour(frame.image, rgb);
}

} // namespace quillet::e2e
