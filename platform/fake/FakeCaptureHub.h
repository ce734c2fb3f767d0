// The fake desktop's capture side: starts streams (at once, or held until the test completes
// them, to exercise start/stop races), produces frames on demand, ends streams when their
// source goes away, and takes thumbnails.
#pragma once

#include "platform/CaptureService.h"

#include <memory>
#include <mutex>
#include <vector>

namespace quillet {

class FakeDesktop;
class FakeCaptureStream;

class FakeCaptureHub {
public:
    explicit FakeCaptureHub(FakeDesktop& desktop) : desktop(desktop) {}

    // While set, startStream waits for completePendingStarts() instead of completing inside
    // the call.
    void setDeferStarts(bool defer);
    // Completes the waiting starts in order (a source that vanished meanwhile fails then).
    // Returns how many.
    std::size_t completePendingStarts();
    std::size_t pendingStartCount() const;

    // Delivers the window's current picture to each running stream of it. Returns how many
    // frames were delivered.
    std::size_t produceFrame(WindowId window);
    // Delivers a frame to every running stream.
    std::size_t produceFrames();
    // Ends every running stream of the window with `error`, as a failing server would.
    void endStreams(WindowId window, const Error& error);
    // The configurations of the running streams, with their current frame rate and size.
    std::vector<CaptureConfiguration> runningStreams() const;
    // The presentations of the running streams, in the same order.
    std::vector<std::optional<FramePresentation>> runningPresentations() const;

    // Called by the desktop.
    void windowDestroyed(WindowId window);
    void screensChanged();

    // Used by the fake CaptureService.
    void startStream(CaptureConfiguration configuration, CaptureHandlers handlers,
                     CaptureService::StartCompletion completion);
    void thumbnail(WindowId window, Size pixelSize, CaptureService::ThumbnailCompletion completion);

private:
    struct PendingStart {
        CaptureConfiguration configuration;
        CaptureHandlers handlers;
        CaptureService::StartCompletion completion;
    };

    Result<std::shared_ptr<CaptureStream>> open(CaptureConfiguration configuration,
                                                CaptureHandlers handlers);
    std::vector<std::shared_ptr<FakeCaptureStream>> live() const;

    FakeDesktop& desktop;
    mutable std::mutex mutex;
    bool deferStarts = false;
    std::vector<PendingStart> pending;
    std::vector<std::weak_ptr<FakeCaptureStream>> streams;
};

} // namespace quillet
