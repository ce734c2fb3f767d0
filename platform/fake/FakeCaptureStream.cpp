#include "platform/fake/FakeCaptureStream.h"

#include "core/geometry/RelativeCrop.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakePictures.h"

#include "platform/fake/CallText.h"
#include <algorithm>
#include <cmath>

namespace quillet {

FakeCaptureStream::FakeCaptureStream(FakeDesktop& desktop, CaptureConfiguration configuration,
                                     CaptureHandlers handlers)
    : desktop(desktop), config(std::move(configuration)), handlers(std::move(handlers)),
      frameRate(std::max(1, config.frameRate)) {
    config.frameRate = frameRate;
}

FakeCaptureStream::~FakeCaptureStream() {
    running = false;
}

void FakeCaptureStream::setFrameRate(int framesPerSecond) {
    desktop.record(callText("capture.setFrameRate", framesPerSecond));
    frameRate = std::max(1, framesPerSecond);
}

void FakeCaptureStream::setOutputSize(Size pixelSize) {
    std::lock_guard lock(mutex);
    if (config.outputSize == pixelSize)
        return;
    desktop.record(callText("capture.setOutputSize", pixelSize));
    config.outputSize = pixelSize;
}

CaptureActivity FakeCaptureStream::activity() const {
    if (!running)
        return CaptureActivity::stopped;
    const CaptureConfiguration current = configuration();
    WindowId window = 0;
    if (auto* w = std::get_if<WindowCaptureSource>(&current.source))
        window = w->window;
    else if (auto* r = std::get_if<WindowRegionCaptureSource>(&current.source))
        window = r->window;
    if (window != 0) {
        const auto found = desktop.window(window);
        if (!found)
            return CaptureActivity::stopped;
        if (!found->isOnScreen())
            return CaptureActivity::stalled;
    }
    const auto picture = render();
    if (!picture)
        return CaptureActivity::stalled;
    std::lock_guard lock(mutex);
    if (!lastFrame)
        return CaptureActivity::starting;
    return samePicture(*lastFrame, *picture) ? CaptureActivity::still : CaptureActivity::delivering;
}

void FakeCaptureStream::stop() {
    std::lock_guard callbacks(callbackMutex);
    if (running.exchange(false))
        desktop.record("capture.stop");
}

bool FakeCaptureStream::deliver() {
    std::lock_guard callbacks(callbackMutex);
    if (!running)
        return false;
    const CaptureConfiguration current = configuration();
    if (auto* w = std::get_if<WindowCaptureSource>(&current.source)) {
        const auto found = desktop.window(w->window);
        if (!found || !found->isOnScreen())
            return false;
    }
    auto picture = render();
    if (!picture)
        return false;
    std::function<void(CapturedFrame)> onFrame;
    std::uint64_t number = 0;
    {
        std::lock_guard lock(mutex);
        lastFrame = *picture;
        number = ++sequence;
        onFrame = handlers.onFrame;
    }
    if (onFrame)
        onFrame(CapturedFrame{std::move(*picture), number});
    return true;
}

void FakeCaptureStream::end(const Error& error) {
    std::lock_guard callbacks(callbackMutex);
    if (!running.exchange(false))
        return;
    std::function<void(Error)> onError;
    {
        std::lock_guard lock(mutex);
        onError = handlers.onError;
    }
    if (onError)
        onError(error);
}

bool FakeCaptureStream::isRunning() const {
    return running;
}

CaptureConfiguration FakeCaptureStream::configuration() const {
    std::lock_guard lock(mutex);
    CaptureConfiguration current = config;
    current.frameRate = frameRate;
    return current;
}

std::optional<PixelImage> FakeCaptureStream::render() const {
    const CaptureConfiguration current = configuration();
    std::optional<PixelImage> picture;
    if (auto* w = std::get_if<WindowCaptureSource>(&current.source)) {
        picture = desktop.windowPicture(w->window);
    } else if (auto* r = std::get_if<WindowRegionCaptureSource>(&current.source)) {
        const auto found = desktop.window(r->window);
        if (!found || !found->isOnScreen())
            return std::nullopt;
        picture = desktop.windowPicture(r->window);
        if (picture && r->relativeRect) {
            const auto crop = relativeCropRect(
                Size{double(picture->width), double(picture->height)}, *r->relativeRect);
            if (!crop)
                return std::nullopt;
            picture = croppedPicture(*picture, *crop);
        }
    } else {
        const auto& d = std::get<DisplayRegionCaptureSource>(current.source);
        picture = desktop.displayPicture(d.display, d.rect, d.excludedWindows);
    }
    if (picture && !current.outputSize.isEmpty())
        picture = scaledPicture(*picture, std::max(1, int(std::lround(current.outputSize.width))),
                                std::max(1, int(std::lround(current.outputSize.height))));
    return picture;
}

} // namespace quillet
