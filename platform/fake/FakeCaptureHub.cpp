/*
 * Starts fake capture streams against the fake desktop and lets tests drive them: produce frames,
 * end streams when windows close or displays go, and hold starts back until a test completes them.
 * The hub keeps only weak references to the streams it opens. live takes a snapshot of those still
 * held and running, and every driver works on that snapshot outside the lock. The mutex guards the
 * deferral flag, the pending starts and the stream list, and is not held while open or a
 * completion runs.
 */
#include "platform/fake/FakeCaptureHub.h"

#include "platform/fake/FakeCaptureStream.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakePictures.h"

#include "platform/fake/CallText.h"
#include <algorithm>
#include <cmath>

namespace quillet {

namespace {

// A source that is neither window kind is read as a display region. A region source without a
// rectangle is logged as whole.
std::string describe(const CaptureSource& source) {
    if (auto* w = std::get_if<WindowCaptureSource>(&source))
        return callText("window", w->window);
    if (auto* r = std::get_if<WindowRegionCaptureSource>(&source)) {
        if (r->relativeRect)
            return callText("windowRegion", r->window, *r->relativeRect);
        return callText("windowRegion", r->window, "whole");
    }
    const auto& d = std::get<DisplayRegionCaptureSource>(source);
    return callText("display", d.display, d.rect);
}

// Display regions follow no window, so the window-based drivers never touch them.
std::optional<WindowId> sourceWindow(const CaptureSource& source) {
    if (auto* w = std::get_if<WindowCaptureSource>(&source))
        return w->window;
    if (auto* r = std::get_if<WindowRegionCaptureSource>(&source))
        return r->window;
    return std::nullopt;
}

} // namespace

void FakeCaptureHub::setDeferStarts(bool defer) {
    std::lock_guard lock(mutex);
    deferStarts = defer;
}

// Pending starts are swapped out under the lock and opened after it is released, because open
// takes the same lock. A start deferred by a completion during this call waits for the next call.
// The count includes starts that failed.
std::size_t FakeCaptureHub::completePendingStarts() {
    std::vector<PendingStart> starts;
    {
        std::lock_guard lock(mutex);
        starts.swap(pending);
    }
    for (PendingStart& start : starts) {
        auto result = open(std::move(start.configuration), std::move(start.handlers));
        if (start.completion)
            start.completion(std::move(result));
    }
    return starts.size();
}

std::size_t FakeCaptureHub::pendingStartCount() const {
    std::lock_guard lock(mutex);
    return pending.size();
}

// Counts only the matching streams whose deliver reports success.
std::size_t FakeCaptureHub::produceFrame(WindowId window) {
    std::size_t delivered = 0;
    for (const auto& stream : live())
        if (sourceWindow(stream->configuration().source) == window && stream->deliver())
            ++delivered;
    return delivered;
}

std::size_t FakeCaptureHub::produceFrames() {
    std::size_t delivered = 0;
    for (const auto& stream : live())
        if (stream->deliver())
            ++delivered;
    return delivered;
}

void FakeCaptureHub::endStreams(WindowId window, const Error& error) {
    for (const auto& stream : live())
        if (sourceWindow(stream->configuration().source) == window)
            stream->end(error);
}

// Both lists follow live's order, which is the order the streams were opened in, since pruning
// leaves the rest in place.
std::vector<CaptureConfiguration> FakeCaptureHub::runningStreams() const {
    std::vector<CaptureConfiguration> result;
    for (const auto& stream : live())
        result.push_back(stream->configuration());
    return result;
}

std::vector<std::optional<FramePresentation>> FakeCaptureHub::runningPresentations() const {
    std::vector<std::optional<FramePresentation>> result;
    for (const auto& stream : live())
        result.push_back(stream->presentation());
    return result;
}

void FakeCaptureHub::windowDestroyed(WindowId window) {
    endStreams(window, Error{ErrorCode::notFound, "the window was closed"});
}

// Only display-region streams are checked; each one whose display is missing from the desktop's
// screens ends with unavailable.
void FakeCaptureHub::screensChanged() {
    const auto screens = desktop.screens();
    for (const auto& stream : live()) {
        const auto config = stream->configuration();
        auto* display = std::get_if<DisplayRegionCaptureSource>(&config.source);
        if (display && std::ranges::find(screens, display->display, &Screen::id) == screens.end())
            stream->end(Error{ErrorCode::unavailable, "the display was disconnected"});
    }
}

void FakeCaptureHub::startStream(CaptureConfiguration configuration, CaptureHandlers handlers,
                                 CaptureService::StartCompletion completion) {
    // The start is logged before the deferral check, so a held-back start is already in the call
    // log. When starts are not deferred, the completion runs before startStream returns.
    desktop.record(callText("capture.startStream", describe(configuration.source),
                            configuration.frameRate, "fps"));
    {
        std::lock_guard lock(mutex);
        if (deferStarts) {
            pending.push_back(
                {std::move(configuration), std::move(handlers), std::move(completion)});
            return;
        }
    }
    auto result = open(std::move(configuration), std::move(handlers));
    if (completion)
        completion(std::move(result));
}

Result<std::shared_ptr<CaptureStream>> FakeCaptureHub::open(CaptureConfiguration configuration,
                                                            CaptureHandlers handlers) {
    // Refusals come in this order: injected failure, any screen-capture gap, a window the desktop
    // no longer has, then a display not among its screens.
    if (auto failure = desktop.injectedFailure(FakeCall::captureStartStream))
        return std::unexpected(*failure);
    if (!desktop.screenCaptureGaps().empty())
        return fail(ErrorCode::unavailable, "screen capture is not available");
    if (auto window = sourceWindow(configuration.source); window && !desktop.window(*window))
        return fail(ErrorCode::notFound, "the window was closed");
    if (auto* display = std::get_if<DisplayRegionCaptureSource>(&configuration.source)) {
        const auto screens = desktop.screens();
        if (std::ranges::find(screens, display->display, &Screen::id) == screens.end())
            return fail(ErrorCode::notFound, "the display is not connected");
    }
    auto stream =
        std::make_shared<FakeCaptureStream>(desktop, std::move(configuration), std::move(handlers));
    std::lock_guard lock(mutex);
    // Expired entries are pruned on each open, so the list does not keep streams their owners have
    // released.
    std::erase_if(streams, [](const auto& weak) { return weak.expired(); });
    streams.push_back(stream);
    return stream;
}

std::vector<std::shared_ptr<FakeCaptureStream>> FakeCaptureHub::live() const {
    std::vector<std::shared_ptr<FakeCaptureStream>> result;
    std::lock_guard lock(mutex);
    for (const auto& weak : streams)
        if (auto stream = weak.lock(); stream && stream->isRunning())
            result.push_back(std::move(stream));
    return result;
}

void FakeCaptureHub::thumbnail(WindowId window, Size pixelSize,
                               CaptureService::ThumbnailCompletion completion) {
    desktop.record(callText("capture.thumbnail", window, pixelSize));
    auto answer = [&]() -> Result<PixelImage> {
        if (auto failure = desktop.injectedFailure(FakeCall::captureThumbnail))
            return std::unexpected(*failure);
        if (!desktop.screenCaptureGaps().empty())
            return fail(ErrorCode::unavailable, "screen capture is not available");
        // An empty size is refused before the scale is worked out from it.
        if (pixelSize.isEmpty())
            return fail(ErrorCode::invalidData, "a thumbnail needs a size");
        const auto w = desktop.window(window);
        const auto found = desktop.windowPicture(window);
        if (!w || !found)
            return fail(ErrorCode::notFound, "the window was closed");
        if (!w->isOnScreen())
            return fail(ErrorCode::notFound, "the window is not on screen");
        const PixelImage& picture = *found;
        // Fits the picture inside pixelSize and keeps its shape, enlarging it when needed; each
        // side is at least one pixel. Example: a 100x50 picture asked for at 200x200 gets scale 2
        // and comes out 200x100.
        const double scale =
            std::min(pixelSize.width / picture.width, pixelSize.height / picture.height);
        return scaledPicture(picture, std::max(1, int(std::lround(picture.width * scale))),
                             std::max(1, int(std::lround(picture.height * scale))));
    }();
    // The completion runs before thumbnail returns; a null completion drops the answer.
    if (completion)
        completion(std::move(answer));
}

} // namespace quillet
