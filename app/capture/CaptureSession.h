// The live capture of one pinned thing: a whole window, a region of a window, or a region of a
// display. A mini window's controller owns exactly one session and is its only client.
//
// State lives on the main thread: the session is idle, starting (the service has not answered
// yet) or running, and every start and stop bumps a generation, so an answer that arrives after
// a later stop or start is recognised as stale: its stream is stopped at once and never
// stored. A stop that comes last always wins; two overlapping starts share one service start;
// after a stream ends with an error the session is idle again and the next start really
// starts.
//
// Frames reach the main thread through a one-slot mailbox: the capture thread replaces what is
// there and wakes the main thread only when the slot was empty, so a stalled main thread
// holds one frame, not a queue. The throttle to `frameRate` is the stream's own (an atomic rate
// read by the capture thread), so frames are not read from the server only to be dropped.
//
// Frames arrive at the size they are shown at: each consumer (the mini window, and the preview
// while it shows) says the device-pixel box its picture fills, the stream scales to fit the
// largest of them, keeping the source's shape (so frames follow the source's size between two
// geometry polls too), and a smaller consumer shown at the same time gets a second size
// scaled from the same grab. All of it happens on the capture thread, once per frame; nothing
// is scaled on the main thread. Without a box, frames come at the source's own pixel size.
#pragma once

#include "app/capture/ScreenRegion.h"
#include "core/capture/OutputSizePlan.h"
#include "core/common/Result.h"
#include "core/geometry/Size.h"
#include "platform/CaptureService.h"
#include "platform/Screens.h"
#include "platform/WindowServer.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillet {

class CaptureSession {
public:
    // Called on the main thread once the operation is done. A start that a later stop
    // overtook completes with ErrorCode::cancelled, which is not a failure to show.
    using Completion = std::function<void(const Status&)>;
    // The ids of this program's own panels (mini windows, previews, overlays) now; they never
    // appear in the capture of a display region.
    using OwnWindows = std::function<std::vector<WindowId>()>;

    CaptureSession(CaptureService& service, WindowRecord target);
    // `screens` tells whether the region's display is still connected; it must outlive the
    // session, like `service`.
    CaptureSession(CaptureService& service, const Screens& screens, ScreenRegion region,
                   OwnWindows ownWindows);
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;
    // Stops the stream; nothing of this session is called afterwards.
    ~CaptureSession();

    const std::optional<WindowRecord>& target() const { return windowTarget; }
    const std::optional<ScreenRegion>& region() const { return screenRegion; }

    // Starts the stream unless one is running or starting (then it completes with that one's
    // outcome). A region whose display is gone fails with "无法找到所选屏幕，请重新框选。".
    void start(Completion completion = {});
    // Drops the stream at once (the service finishes stopping it on its own thread).
    void stop();
    // Stores the rate (at least 1) and applies it to a running stream from its next frame.
    void updateFrameRate(int framesPerSecond, Completion completion = {});
    // The source window's new size. The stream already follows its source's pixel size, so
    // nothing is reconfigured; a display region has no source size at all.
    void updateSourceSize(Size size, Completion completion = {});
    // The device-pixel box `consumer` shows the picture in; nothing while a preview is not
    // shown (a hidden mini window keeps its box: it comes back at that size). Applied to a
    // running stream at once and kept for later starts; the same sizes again change nothing.
    void setShownSize(FrameConsumer consumer, std::optional<Size> pixelBox);
    const OutputSizePlan& outputSizes() const { return plan; }
    // Lets the stream draw the mini window's frames into its window itself (none: it does
    // not). Applied to a running stream at once and kept for later starts.
    void setPresentation(std::optional<FramePresentation> presentation);

    bool isRunning() const { return phase == Phase::running; }
    bool isStarting() const { return phase == Phase::starting; }
    // Why no frames come: still (nothing changed) or stalled (the source cannot be read);
    // stopped while idle.
    CaptureActivity activity() const;
    // How the running stream reads its frames; none while idle or before the first frame.
    CaptureReadPath readPath() const;
    // Frames the streams of this session delivered, counted across restarts, including
    // those a busy main thread never saw because a newer one replaced them.
    std::uint64_t framesDelivered() const { return deliveredBefore + lastSequence; }

    // Frames per second wanted; the owner may set it before start().
    int frameRate = 30;
    // Main thread, once per delivered frame, with the image for the mini window's box (the
    // image shares the frame's pixels) and the generation of the presentation it was drawn
    // into the mini window's window under (0: it was not).
    std::function<void(const QImage&, std::uint64_t presentedUnder)> onFrame;
    // The same frame as the preview should draw it (its own size when a second size was
    // made for it), called after onFrame.
    std::function<void(const QImage&)> onPreviewFrame;
    // Main thread, once when a running stream ends by itself (the window was closed, the
    // display went away).
    std::function<void(const Error&)> onError;

private:
    struct Inbox;
    enum class Phase { idle, starting, running };

    CaptureSession(CaptureService& service, const Screens* screens,
                   std::optional<WindowRecord> target, std::optional<ScreenRegion> region,
                   OwnWindows ownWindows);
    Result<CaptureConfiguration> configuration() const;
    bool isDisplayRegion() const;
    bool displayIsGone() const;
    Error described(Error error) const;
    void startFinished(std::uint64_t startGeneration,
                       Result<std::shared_ptr<CaptureStream>> result);
    void streamEnded(std::uint64_t streamGeneration, Error error);
    void frameArrived(std::uint64_t frameGeneration, const CapturedFrame& frame);
    // Whether `box` shows the secondary image of `frame`: it was made for that box.
    bool showsSecondary(const CapturedFrame& frame, const std::optional<Size>& box) const;
    // The image of `frame` drawn at `box`.
    QImage imageFor(const CapturedFrame& frame, const std::optional<Size>& box) const;
    void finish(std::vector<Completion> completions, const Status& status);
    void complete(Completion completion, Status status);

    CaptureService& service;
    const Screens* screens;
    std::optional<WindowRecord> windowTarget;
    std::optional<ScreenRegion> screenRegion;
    OwnWindows ownWindows;
    Phase phase = Phase::idle;
    std::uint64_t generation = 0;
    std::shared_ptr<CaptureStream> stream;
    std::vector<Completion> startWaiters;
    std::shared_ptr<Inbox> inbox;
    std::optional<Size> miniWindowBox;
    std::optional<Size> previewBox;
    OutputSizePlan plan;
    std::optional<FramePresentation> presentation;
    // The sequence of the last frame of the current stream, and the frames of earlier streams.
    std::uint64_t lastSequence = 0;
    std::uint64_t deliveredBefore = 0;
};

} // namespace quillet
