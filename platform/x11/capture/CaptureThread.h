// The one capture thread: its own xcb connection, every stream's damage and structure events
// multiplexed in one poll() with the request queue. A window that does not change sends
// nothing, so with nothing changing the thread sleeps. Frames are read only when a stream is
// due (the first at once, then at most its frame rate a second), which is also when that
// window's damage is subtracted, so a throttled window costs no events until it is read.
#pragma once

#include "platform/x11/XConnection.h"
#include "platform/x11/capture/CommandQueue.h"
#include "platform/x11/capture/DisplayComposer.h"
#include "platform/x11/capture/FrameScaler.h"
#include "platform/x11/capture/ImageReader.h"
#include "platform/x11/capture/StreamControl.h"
#include "platform/x11/capture/WindowPresenter.h"
#include "platform/x11/capture/WindowSource.h"

#include <xcb/damage.h>
#include <xcb/xfixes.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <thread>

namespace quillet {

class CaptureThread final : private WindowRegistry {
public:
    // `connection` is used by this thread only from now on.
    CaptureThread(std::shared_ptr<XConnection> connection, bool useSharedMemory);
    CaptureThread(const CaptureThread&) = delete;
    CaptureThread& operator=(const CaptureThread&) = delete;
    // Ends the thread: running streams are stopped without a call to their handlers, waiting
    // requests complete with unavailable, and every X resource is given back.
    ~CaptureThread() override;

    const std::shared_ptr<CommandQueue>& requests() const { return queue; }
    std::uint64_t nextStreamId() { return ++lastStreamId; }

private:
    using Clock = std::chrono::steady_clock;

    struct Stream {
        Stream(std::shared_ptr<StreamControl> control, CaptureSource source,
               xcb_connection_t* connection, SharedMemorySupport& shm)
            : control(std::move(control)), source(std::move(source)), reader(connection, shm),
              presenter(connection, shm) {}

        std::shared_ptr<StreamControl> control;
        CaptureSource source;
        // Window and window-region streams: the window; display streams: none.
        xcb_window_t window = XCB_NONE;
        std::unique_ptr<DisplayComposer> composer;
        PixelRect displayRect;
        ImageReader reader;
        WindowPresenter presenter;
        // The picture may have changed since the last frame.
        bool dirty = true;
        bool delivered = false;
        Clock::time_point lastDelivery;
        std::uint64_t sequence = 0;
    };
    struct Watch {
        std::unique_ptr<WindowSource> source;
        int users = 0;
    };

    void run();
    void handleRequests();
    void start(StartRequest& request);
    Result<std::unique_ptr<Stream>> open(StartRequest& request);
    void releaseStream(std::uint64_t id);
    void refresh(std::uint64_t id);
    void thumbnail(ThumbnailRequest& request);

    void handleEvent(const xcb_generic_event_t& event);
    void rootDamaged();
    void windowChanged(xcb_window_t window);
    void windowGone(xcb_window_t window);

    // Reads every stream that is due; returns when the next throttled one will be.
    std::optional<Clock::time_point> grabDue();
    // When the first stream may be read again, if every running stream had a frame and waits
    // for that moment (and there is one); none otherwise.
    std::optional<Clock::time_point> quietUntil() const;
    void grabWindow(Stream& stream, Clock::time_point now);
    void grabDisplay(Stream& stream, Clock::time_point now);
    void deliver(Stream& stream, FramePictures pictures, Clock::time_point now);
    void updateActivity(Stream& stream);
    void connectionLost();
    void shutDown();

    // Watches `window` for one more user.
    Result<WindowSource*> watch(xcb_window_t window);
    WindowSource* acquire(xcb_window_t window) override;
    WindowSource* find(xcb_window_t window) override;
    void release(xcb_window_t window) override;

    std::shared_ptr<XConnection> x;
    xcb_connection_t* c;
    std::shared_ptr<CommandQueue> queue = std::make_shared<CommandQueue>();
    SharedMemorySupport shm;
    EventSelections selections;
    std::uint8_t damageEvent = 0;
    std::map<xcb_window_t, Watch> watches;
    std::map<std::uint64_t, std::unique_ptr<Stream>> streams;
    // Watched while display regions are captured: where the screen changed.
    xcb_damage_damage_t rootDamage = XCB_NONE;
    xcb_xfixes_region_t rootParts = XCB_NONE;
    bool lost = false;
    std::atomic<bool> quitting{false};
    std::atomic<std::uint64_t> lastStreamId{0};
    std::thread thread;
};

} // namespace quillet
