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
// The stream follows the source's own pixel size, including resizes between two geometry
// polls, so frames are never scaled to a size the source no longer has. On this platform
// window-server sizes are pixels already.
#pragma once

#include "app/capture/ScreenRegion.h"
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

    bool isRunning() const { return phase == Phase::running; }
    bool isStarting() const { return phase == Phase::starting; }
    // Why no frames come: still (nothing changed) or stalled (the source cannot be read);
    // stopped while idle.
    CaptureActivity activity() const;

    // Frames per second wanted; the owner may set it before start().
    int frameRate = 30;
    // Main thread, once per delivered frame; the image shares the frame's pixels.
    std::function<void(const QImage&)> onFrame;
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
    void frameArrived(std::uint64_t frameGeneration, const QImage& image);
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
};

} // namespace quillet
