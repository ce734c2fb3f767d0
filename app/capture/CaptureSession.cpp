/*
 * Three constructors meet in a private one that creates the Inbox and marks this session as its
 * owner. The service's callbacks hold the Inbox only weakly, except the frame callback, which
 * keeps it alive. Each callback crosses to the main thread through Inbox::onMainThread, which
 * drops the work once the owner is cleared. There, startFinished, streamEnded and frameArrived
 * compare the generation they were tagged with against the current one. Completions are posted the
 * same way.
 */
#include "app/capture/CaptureSession.h"

#include "app/capture/FrameImage.h"
#include "app/localization/L10n.h"
#include "core/localization/LocalizedMessage.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <mutex>
#include <utility>

namespace quillet {

// What the capture thread shares with the session: the latest frame (one slot) and whether a
// wake-up of the main thread is already on its way. `owner` is touched on the main thread only
// and cleared when the session goes, so a late wake-up finds nobody.
struct CaptureSession::Inbox {
    std::mutex mutex;
    std::optional<std::pair<std::uint64_t, CapturedFrame>> latest;
    // At most one drain is queued at a time; put sets this and drain clears it.
    bool wakeQueued = false;
    CaptureSession* owner = nullptr;

    // Capture thread.
    void put(std::uint64_t frameGeneration, CapturedFrame frame, std::weak_ptr<Inbox> self) {
        {
            std::lock_guard lock(mutex);
            // Replaces any frame not yet drained. Three frames put before one drain cost one
            // wake-up, and only the third reaches the owner.
            latest = {frameGeneration, std::move(frame)};
            if (wakeQueued) {
                return;
            }
            wakeQueued = true;
        }
        onMainThread(std::move(self), [](Inbox& inbox) { inbox.drain(); });
    }

    // Main thread.
    void drain() {
        std::optional<std::pair<std::uint64_t, CapturedFrame>> taken;
        {
            std::lock_guard lock(mutex);
            taken.swap(latest);
            // Reset under the same lock as the take, so a frame put right after this queues a new
            // wake-up instead of sitting unseen.
            wakeQueued = false;
        }
        if (taken && owner != nullptr) {
            owner->frameArrived(taken->first, taken->second);
        }
    }

    void clear() {
        std::lock_guard lock(mutex);
        latest.reset();
    }

    // Runs `work` on the main thread if the inbox (and so the session) still exists then.
    template <class Work> static void onMainThread(std::weak_ptr<Inbox> weak, Work work) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak = std::move(weak), work = std::move(work)]() mutable {
                // The frame handler keeps a strong reference, so the inbox can outlive its
                // session. The owner check, not the lock alone, stops work after the destructor.
                if (auto inbox = weak.lock(); inbox && inbox->owner != nullptr) {
                    work(*inbox);
                }
            },
            Qt::QueuedConnection);
    }
};

CaptureSession::CaptureSession(CaptureService& service, WindowRecord target)
    : CaptureSession(service, nullptr, std::move(target), std::nullopt, {}) {}

CaptureSession::CaptureSession(CaptureService& service, const Screens& screens, ScreenRegion region,
                               OwnWindows ownWindows)
    : CaptureSession(service, &screens, std::nullopt, std::move(region), std::move(ownWindows)) {}

CaptureSession::CaptureSession(CaptureService& service, const Screens* screens,
                               std::optional<WindowRecord> target,
                               std::optional<ScreenRegion> region, OwnWindows ownWindows)
    : service(service), screens(screens), windowTarget(std::move(target)),
      screenRegion(std::move(region)), ownWindows(std::move(ownWindows)),
      inbox(std::make_shared<Inbox>()) {
    inbox->owner = this;
}

CaptureSession::~CaptureSession() {
    // Cleared before stopping, so anything already queued for this session finds no owner and does
    // nothing.
    inbox->owner = nullptr;
    if (stream) {
        stream->stop();
    }
}

CaptureReadPath CaptureSession::readPath() const {
    return stream ? stream->readPath() : CaptureReadPath::none;
}

CaptureActivity CaptureSession::activity() const {
    if (stream) {
        return stream->activity();
    }
    return phase == Phase::starting ? CaptureActivity::starting : CaptureActivity::stopped;
}

bool CaptureSession::isDisplayRegion() const {
    return screenRegion && !screenRegion->sourceWindow;
}

bool CaptureSession::displayIsGone() const {
    // Only display regions can lose their display. The window-target constructor passes no
    // screens, so it is never gone.
    if (!isDisplayRegion() || screens == nullptr) {
        return false;
    }
    const auto all = screens->screens();
    return std::ranges::none_of(
        all, [&](const Screen& screen) { return screen.id == screenRegion->displayID; });
}

// A display region whose display went away says so in the user's words; other errors keep the
// service's own description.
Error CaptureSession::described(Error error) const {
    if (displayIsGone()) {
        return {ErrorCode::notFound,
                L10n::text(message("无法找到所选屏幕，请重新框选。")).toStdString()};
    }
    return error;
}

Result<CaptureConfiguration> CaptureSession::configuration() const {
    CaptureConfiguration config;
    config.frameRate = std::max(1, frameRate);
    config.outputSize = plan.primary;
    config.secondaryOutputSize = plan.secondary;
    // Sources are tried in order: a whole window, then a region of a window, then a region of a
    // display.
    if (windowTarget) {
        config.source = WindowCaptureSource{windowTarget->id};
        return config;
    }
    if (screenRegion && screenRegion->sourceWindow) {
        config.source =
            WindowRegionCaptureSource{screenRegion->sourceWindow->id, screenRegion->relativeRect};
        return config;
    }
    if (!screenRegion || displayIsGone()) {
        return std::unexpected(described({ErrorCode::notFound, "the display is not connected"}));
    }
    config.source = DisplayRegionCaptureSource{screenRegion->displayID, screenRegion->rect,
                                               ownWindows ? ownWindows() : std::vector<WindowId>{}};
    return config;
}

void CaptureSession::start(Completion completion) {
    if (phase == Phase::running) {
        complete(std::move(completion), {});
        return;
    }
    if (completion) {
        // Queued before the starting check, so a second start while the first is pending gets the
        // first one's outcome.
        startWaiters.push_back(std::move(completion));
    }
    if (phase == Phase::starting) {
        return;
    }
    auto config = configuration();
    if (!config) {
        // The phase is still idle here, so every waiter gets the configuration error and the next
        // start tries again.
        finish(std::exchange(startWaiters, {}), std::unexpected(config.error()));
        return;
    }
    phase = Phase::starting;
    // Tags everything this start produces. A later stop or start bumps generation again and makes
    // those tags stale.
    const std::uint64_t startGeneration = ++generation;
    std::weak_ptr<Inbox> weak = inbox;
    // The frame handler holds the inbox strongly so put() can always run on the capture thread;
    // the weak copy is what the wake-up checks.
    CaptureHandlers handlers{[shared = inbox, weak, startGeneration](CapturedFrame frame) {
                                 shared->put(startGeneration, std::move(frame), weak);
                             },
                             [weak, startGeneration](Error error) {
                                 Inbox::onMainThread(weak, [startGeneration, error](Inbox& box) {
                                     box.owner->streamEnded(startGeneration, error);
                                 });
                             }};
    service.startStream(std::move(*config), std::move(handlers),
                        [weak, startGeneration](Result<std::shared_ptr<CaptureStream>> result) {
                            // If the session is gone before this runs, the stream dies with the
                            // call and stops itself.
                            auto shared = std::make_shared<Result<std::shared_ptr<CaptureStream>>>(
                                std::move(result));
                            Inbox::onMainThread(weak, [startGeneration, shared](Inbox& box) {
                                box.owner->startFinished(startGeneration, std::move(*shared));
                            });
                        });
}

void CaptureSession::startFinished(std::uint64_t startGeneration,
                                   Result<std::shared_ptr<CaptureStream>> result) {
    if (startGeneration != generation) {
        // A stop came after this start: its stream must not run.
        if (result && *result) {
            (*result)->stop();
        }
        return;
    }
    auto waiters = std::exchange(startWaiters, {});
    if (!result) {
        // A failed start leaves the session idle with no stream, so the next start() begins
        // afresh.
        phase = Phase::idle;
        finish(std::move(waiters), std::unexpected(described(result.error())));
        return;
    }
    stream = std::move(*result);
    phase = Phase::running;
    // The previous stream's count is banked only when a new one starts. If it stopped at sequence
    // 120, deliveredBefore grows by 120 and lastSequence restarts at 0, so framesDelivered stays
    // unchanged while idle.
    deliveredBefore += std::exchange(lastSequence, 0);
    // The boxes may have changed while the service was starting the stream.
    stream->setOutputSizes(plan.primary, plan.secondary);
    if (presentation)
        stream->setPresentation(presentation);
    finish(std::move(waiters), {});
}

void CaptureSession::stop() {
    if (phase == Phase::idle) {
        return;
    }
    // Bumping the generation makes a pending startFinished stop the stream it brings, and makes
    // queued frames and errors of the old stream be ignored.
    ++generation;
    phase = Phase::idle;
    if (stream) {
        stream->stop();
        stream.reset();
    }
    inbox->clear();
    // Waiters of a start still in flight complete as cancelled, not with that start's later
    // outcome.
    finish(std::exchange(startWaiters, {}),
           fail(ErrorCode::cancelled, "capture was stopped before it started"));
}

void CaptureSession::updateFrameRate(int framesPerSecond, Completion completion) {
    frameRate = std::max(1, framesPerSecond);
    if (stream) {
        stream->setFrameRate(frameRate);
    }
    complete(std::move(completion), {});
}

void CaptureSession::updateSourceSize(Size, Completion completion) {
    // The size is ignored and the completion always succeeds.
    complete(std::move(completion), {});
}

void CaptureSession::setShownSize(FrameConsumer consumer, std::optional<Size> pixelBox) {
    (consumer == FrameConsumer::miniWindow ? miniWindowBox : previewBox) = pixelBox;
    const OutputSizePlan wanted = OutputSizePlan::forShownSizes(miniWindowBox, previewBox);
    // Equal plans leave the stream untouched, so repeating a size costs nothing.
    if (wanted == plan)
        return;
    plan = wanted;
    if (stream)
        stream->setOutputSizes(plan.primary, plan.secondary);
}

void CaptureSession::setPresentation(std::optional<FramePresentation> wanted) {
    presentation = std::move(wanted);
    if (stream)
        stream->setPresentation(presentation);
}

void CaptureSession::streamEnded(std::uint64_t streamGeneration, Error error) {
    // Errors from an older stream, or arriving after a stop, are dropped; because the phase turns
    // idle below, onError fires at most once per running stream.
    if (streamGeneration != generation || phase != Phase::running) {
        return;
    }
    // The stream is over: a later start makes a new one.
    phase = Phase::idle;
    stream.reset();
    inbox->clear();
    if (onError) {
        onError(described(std::move(error)));
    }
}

void CaptureSession::frameArrived(std::uint64_t frameGeneration, const CapturedFrame& frame) {
    if (frameGeneration != generation || phase != Phase::running)
        return;
    lastSequence = std::max(lastSequence, frame.sequence);
    // Only the primary image is ever drawn into a window.
    const bool secondaryShown = showsSecondary(frame, miniWindowBox);
    if (onFrame)
        onFrame(imageFor(frame, miniWindowBox), secondaryShown ? 0 : frame.presentedUnder);
    // The preview gets a frame only while it has a box set.
    if (onPreviewFrame && previewBox)
        onPreviewFrame(imageFor(frame, previewBox));
}

bool CaptureSession::showsSecondary(const CapturedFrame& frame,
                                    const std::optional<Size>& box) const {
    // All three are needed: a box, a secondary image in this frame, and a plan that made the
    // secondary size for this box.
    return box && !frame.secondaryImage.isNull() && plan.usesSecondary(*box);
}

QImage CaptureSession::imageFor(const CapturedFrame& frame, const std::optional<Size>& box) const {
    return frameImage(showsSecondary(frame, box) ? frame.secondaryImage : frame.image);
}

void CaptureSession::finish(std::vector<Completion> completions, const Status& status) {
    for (auto& completion : completions) {
        complete(std::move(completion), status);
    }
}

void CaptureSession::complete(Completion completion, Status status) {
    if (!completion) {
        return;
    }
    // Posted even when already on the main thread, so a completion never runs inside the call that
    // triggers it. It is dropped if the session is gone by then.
    Inbox::onMainThread(inbox, [completion = std::move(completion),
                                status = std::move(status)](Inbox&) { completion(status); });
}

} // namespace quillet
