/*
 * Turns a source's current picture into a frame only when deliver() is called, scaling it to the
 * configured output sizes, and works out activity by comparing a fresh render with the last
 * delivered frame. `mutex` guards configuration, presentation, handlers, sequence and last frame,
 * and is released before any handler runs. `callbackMutex` is held across deliver(), end() and
 * stop(), so stop() waits for a handler that is running on another thread. `running` only goes
 * from true to false, through stop(), end() or destruction.
 */
#include "platform/fake/FakeCaptureStream.h"

#include "core/capture/FrameFit.h"
#include "core/geometry/RelativeCrop.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakePictures.h"

#include "platform/fake/CallText.h"
#include <algorithm>
#include <cmath>

namespace quillet {

// A requested rate below 1 becomes 1 and is written back into config, so a request of 0 streams at
// 1.
FakeCaptureStream::FakeCaptureStream(FakeDesktop& desktop, CaptureConfiguration configuration,
                                     CaptureHandlers handlers)
    : desktop(desktop), config(std::move(configuration)), handlers(std::move(handlers)),
      frameRate(std::max(1, config.frameRate)) {
    config.frameRate = frameRate;
}

FakeCaptureStream::~FakeCaptureStream() {
    // Only clears the flag, so a stream released without stop() leaves no capture.stop entry in
    // the call log.
    running = false;
}

void FakeCaptureStream::setFrameRate(int framesPerSecond) {
    // Logs the requested value before clamping: setFrameRate(0) logs 0 while the stream keeps 1.
    // The rate is only stored and is never used to pace delivery.
    desktop.record(callText("capture.setFrameRate", framesPerSecond));
    frameRate = std::max(1, framesPerSecond);
}

void FakeCaptureStream::setOutputSizes(Size primary, Size secondary) {
    std::lock_guard lock(mutex);
    // An unchanged pair is neither logged nor stored.
    if (config.outputSize == primary && config.secondaryOutputSize == secondary)
        return;
    desktop.record(callText("capture.setOutputSizes", primary, secondary));
    config.outputSize = primary;
    config.secondaryOutputSize = secondary;
}

void FakeCaptureStream::setPresentation(std::optional<FramePresentation> presentation) {
    if (presentation)
        desktop.record(callText("capture.setPresentation", presentation->window, presentation->x,
                                presentation->y,
                                Size{double(presentation->width), double(presentation->height)}));
    else
        desktop.record("capture.setPresentation none");
    std::lock_guard lock(mutex);
    target = std::move(presentation);
}

std::optional<FramePresentation> FakeCaptureStream::presentation() const {
    std::lock_guard lock(mutex);
    return target;
}

CaptureReadPath FakeCaptureStream::readPath() const {
    std::lock_guard lock(mutex);
    return lastFrame ? CaptureReadPath::sharedMemory : CaptureReadPath::none;
}

CaptureActivity FakeCaptureStream::activity() const {
    // Checks run in this order: stopped when not running or when its window is gone; stalled when
    // the window is off screen or nothing renders; starting before the first frame. Otherwise the
    // result is still when a fresh render equals the last frame, and delivering when it differs,
    // for example after the window's colour changed.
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
    // Taking callbackMutex makes stop() wait for a deliver() or end() in progress. Because it is
    // recursive, a handler can stop its own stream. The exchange means only the first stop is
    // logged.
    std::lock_guard callbacks(callbackMutex);
    if (running.exchange(false))
        desktop.record("capture.stop");
}

bool FakeCaptureStream::deliver() {
    std::lock_guard callbacks(callbackMutex);
    if (!running)
        return false;
    const CaptureConfiguration current = configuration();
    // Only plain window sources are checked here; render() checks window regions itself.
    if (auto* w = std::get_if<WindowCaptureSource>(&current.source)) {
        const auto found = desktop.window(w->window);
        if (!found || !found->isOnScreen())
            return false;
    }
    auto picture = render();
    if (!picture)
        return false;
    // Fits the unscaled picture into `box`, rounding each side and keeping at least 1 pixel.
    const auto scaled = [&](Size box) {
        const Size size =
            FrameFit::fitted(Size{double(picture->width), double(picture->height)}, box);
        return scaledPicture(*picture, std::max(1, int(std::lround(size.width))),
                             std::max(1, int(std::lround(size.height))));
    };
    PixelImage primary = current.outputSize.isEmpty() ? *picture : scaled(current.outputSize);
    PixelImage secondary =
        current.secondaryOutputSize.isEmpty() ? PixelImage{} : scaled(current.secondaryOutputSize);
    std::function<void(CapturedFrame)> onFrame;
    std::uint64_t number = 0;
    std::uint64_t presentedUnder = 0;
    {
        // lastFrame keeps the unscaled render, so activity() compares like with like. Sequence
        // numbers start at 1. The handler is copied so that it can be called after the lock is
        // released.
        std::lock_guard lock(mutex);
        lastFrame = *picture;
        number = ++sequence;
        onFrame = handlers.onFrame;
        // A frame is marked only on an exact size match: an 800 x 600 primary under an 800 x 600
        // presentation carries its generation, and any other size stays 0.
        if (target && primary.width == target->width && primary.height == target->height)
            presentedUnder = target->generation;
    }
    if (onFrame)
        onFrame(CapturedFrame{std::move(primary), number, std::move(secondary), presentedUnder});
    return true;
}

void FakeCaptureStream::end(const Error& error) {
    std::lock_guard callbacks(callbackMutex);
    // The exchange makes onError run at most once, and never after stop().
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
    // frameRate lives in an atomic outside `mutex`, so it is merged into the copy here.
    CaptureConfiguration current = config;
    current.frameRate = frameRate;
    return current;
}

std::optional<PixelImage> FakeCaptureStream::render() const {
    const CaptureConfiguration current = configuration();
    std::optional<PixelImage> picture;
    // Window sources return the window's picture as it is. Region sources give nothing when the
    // window is missing or off screen, or when the relative crop leaves no rectangle. Any other
    // source is read as a display region.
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
    return picture;
}

} // namespace quillet
