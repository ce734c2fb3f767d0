// A thread that reads one X connection's events and hands each to a callback on that thread,
// until it is destroyed or the connection breaks. The connection is the caller's; requests
// may be made on it from any thread, but a reply awaited elsewhere can pull events off the
// socket without waking this thread, so call wake() after such a round trip.
#pragma once

#include <xcb/xcb.h>

#include <atomic>
#include <functional>
#include <thread>

namespace quillet {

class XEventThread {
public:
    using EventHandler = std::function<void(const xcb_generic_event_t& event)>;

    // `onEvent` runs for each event and `afterEvents` (if any) once each time the queue
    // has been read empty; `onLost` runs once, on the thread, when the connection breaks,
    // after which the thread ends. All three run on the thread, never after the destructor.
    XEventThread(xcb_connection_t* connection, EventHandler onEvent,
                 std::function<void()> afterEvents, std::function<void()> onLost);
    XEventThread(const XEventThread&) = delete;
    XEventThread& operator=(const XEventThread&) = delete;
    ~XEventThread();

    void wake();

private:
    void run();

    xcb_connection_t* connection;
    EventHandler onEvent;
    std::function<void()> afterEvents;
    std::function<void()> onLost;
    int wakeFd = -1;
    std::atomic<bool> stopping = false;
    std::thread thread;
};

} // namespace quillet
