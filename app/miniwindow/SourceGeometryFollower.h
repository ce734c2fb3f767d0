// Follows the source of one mini window four times a second while the mini window is shown:
// notices that the source window is gone, settles its live size (a new size counts once two
// readings agree, and changes within a point are noise), and counts the polls in which it
// had no on-screen frame. It knows what the mini window shows of the source: a window's
// client area (a window is captured without its decorations), a region's share of the outer
// frame of the window it was cut from, or a fixed region of a display, which has no source
// window and never changes. Main thread only.
#pragma once

#include "app/capture/ScreenRegion.h"
#include "app/miniwindow/MiniWindowServices.h"
#include "core/geometry/Rect.h"
#include "core/geometry/Size.h"
#include "core/sourcetracking/SourceWindowSizeTracker.h"
#include "platform/WindowServer.h"

#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quillet {

class SourceWindowLifetimeMonitor;

class SourceGeometryFollower {
public:
    static constexpr std::chrono::milliseconds pollInterval{250};

    // A settled new size of what the mini window shows.
    struct ContentSizeChange {
        // The source window's own size, which the capture follows.
        Size sourceSize;
        // What the mini window shows of it.
        Size contentSize;
        // Width / height moved by more than 0.002: the panel changes shape.
        bool shapeChanged;
    };

    // A window pin follows `target`; a region pin follows the window it was cut from, if any.
    SourceGeometryFollower(const MiniWindowServices& services,
                           const std::optional<WindowRecord>& target,
                           const std::optional<ScreenRegion>& region);
    SourceGeometryFollower(const SourceGeometryFollower&) = delete;
    SourceGeometryFollower& operator=(const SourceGeometryFollower&) = delete;
    ~SourceGeometryFollower();

    // Starts polling, unless it is polling already.
    void start();
    // Stops polling and the watch on the source window, for good.
    void stop();
    bool isPolling() const { return timer.isActive(); }

    // One poll: the source's end (onSourceGone, and nothing else), its settled size
    // (onContentSizeChanged) and the off-screen count.
    void poll();
    // The source window has ended: its application exited, it was destroyed, or the window
    // server lists it no more. Never without a source window. Otherwise the watch on it is
    // bound again where it is not (cheap once bound).
    bool sourceIsGone();

    // The size of what the mini window shows, last settled.
    Size contentSize() const { return content; }
    // Polls in a row in which the source window had no on-screen frame; 0 without one.
    std::int64_t offscreenPolls() const { return offscreenCount; }

    std::function<void()> onSourceGone;
    std::function<void(const ContentSizeChange&)> onContentSizeChanged;
    // After every poll that found the source still there.
    std::function<void()> onPolled;

private:
    // sourceIsGone() with `info` as the window server has just reported the source window.
    bool sourceIsGone(const std::optional<WindowInfo>& info);
    // The window pinned, or the window a region was cut from.
    const std::optional<WindowRecord>& sourceWindow() const;
    // What the window server reports of it now; nothing without one or when it is not listed.
    std::optional<WindowInfo> sourceInfo() const;
    // `liveBounds`: what the capture shows of the source window now; nothing off screen.
    void synchronize(std::optional<Rect> liveBounds);

    WindowServer& windowServer;
    const std::optional<WindowRecord> target;
    const std::optional<ScreenRegion> region;
    std::unique_ptr<SourceWindowLifetimeMonitor> lifetime;
    QTimer timer;
    Size content;
    SourceWindowSizeTracker sizeTracker;
    std::int64_t offscreenCount = 0;
};

} // namespace quillet
