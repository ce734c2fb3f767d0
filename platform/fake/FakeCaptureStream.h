// One capture stream of the fake desktop. It delivers a frame only when the test produces
// one (FakeCaptureHub::produceFrame), made from the source's current picture: the window's
// picture, cropped for a window region, or the display's windows painted as their colours
// over black, scaled to the output sizes. Every produced frame is delivered; the frame rate is
// recorded, not enforced. Frames count as read through shared memory. A frame of the
// presentation's size is marked as presented under it (nothing is drawn anywhere), as the
// real stream marks the frames it put into the presentation's window.
#pragma once

#include "platform/CaptureService.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace quillet {

class FakeDesktop;

class FakeCaptureStream final : public CaptureStream {
public:
    FakeCaptureStream(FakeDesktop& desktop, CaptureConfiguration configuration,
                      CaptureHandlers handlers);
    ~FakeCaptureStream() override;

    void setFrameRate(int framesPerSecond) override;
    void setOutputSizes(Size primary, Size secondary) override;
    void setPresentation(std::optional<FramePresentation> presentation) override;
    CaptureActivity activity() const override;
    CaptureReadPath readPath() const override;
    void stop() override;

    // Delivers the source's current picture; false when nothing was delivered (stopped,
    // source unreadable, or a region with nothing left).
    bool deliver();
    // Ends the stream as the source going away would: onError once, nothing after.
    void end(const Error& error);
    bool isRunning() const;
    CaptureConfiguration configuration() const;
    std::optional<FramePresentation> presentation() const;

private:
    // The source's picture, cropped but not scaled.
    std::optional<PixelImage> render() const;

    FakeDesktop& desktop;
    // Held while a handler runs, so stop() returns only once no handler is running.
    std::recursive_mutex callbackMutex;
    mutable std::mutex mutex;
    CaptureConfiguration config;
    std::optional<FramePresentation> target;
    CaptureHandlers handlers;
    std::atomic<int> frameRate;
    std::atomic<bool> running{true};
    std::uint64_t sequence = 0;
    std::optional<PixelImage> lastFrame;
};

} // namespace quillet
