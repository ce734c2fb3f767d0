// CaptureService over the fake desktop's capture hub.
#pragma once

#include "platform/CaptureService.h"
#include "platform/fake/FakeDesktop.h"

namespace quillet {

// Forwards both CaptureService calls unchanged to the desktop's capture hub, so the streams the
// application starts are the same ones tests complete, feed and end through capture().
class FakeCaptureService final : public CaptureService {
public:
    explicit FakeCaptureService(FakeDesktop& desktop) : desktop(desktop) {}

    void startStream(CaptureConfiguration configuration, CaptureHandlers handlers,
                     StartCompletion completion) override {
        desktop.capture().startStream(std::move(configuration), std::move(handlers),
                                      std::move(completion));
    }
    void thumbnail(WindowId window, Size pixelSize, ThumbnailCompletion completion) override {
        desktop.capture().thumbnail(window, pixelSize, std::move(completion));
    }

private:
    // A reference, so the desktop must outlive this service.
    FakeDesktop& desktop;
};

} // namespace quillet
