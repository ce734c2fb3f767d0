// Puts one stream's frames straight into the window that shows them, on the capture thread's
// connection, so the main thread neither paints nor uploads them. Each frame is copied into a
// shared segment of the presenter's own, the presentation's patches (corners, border) are
// drawn over it, and the server draws it into the window from there.
//
// The segment needs no completion event to be written again: the server copies a put's pixels
// while it handles the request, and every frame is read from the server after the last put on
// the same connection, so the read's reply says that put is done. No event per frame wakes the
// capture thread.
#pragma once

#include "platform/FramePresentation.h"
#include "platform/PixelImage.h"
#include "platform/x11/capture/SharedSegment.h"

#include <xcb/xcb.h>

#include <cstdint>

namespace quillet {

class WindowPresenter {
public:
    WindowPresenter(xcb_connection_t* connection, SharedMemorySupport& sharedMemory)
        : c(connection), shm(sharedMemory), segment(connection, sharedMemory) {}
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;
    ~WindowPresenter();

    // Puts `frame` as `presentation` says; false when it was not put: another size, no shared
    // memory, or a window that is gone or cannot take it.
    // `frame` must have been read from the server (a request with a reply) after the last
    // put. Sends the request without flushing.
    bool present(const PixelImage& frame, const FramePresentation& presentation);
    // Any error nobody waited on: after a failed put (the window was destroyed) that window is
    // not drawn into any more.
    void failed(const xcb_generic_error_t& error);

private:
    // Makes the graphics context for `target`; false when it cannot be drawn into.
    bool useWindow(xcb_window_t target);
    void dropWindow();

    xcb_connection_t* c;
    SharedMemorySupport& shm;
    SharedSegment segment;
    xcb_window_t window = XCB_NONE;
    xcb_gcontext_t gc = XCB_NONE;
    std::uint8_t depth = 0;
    // A window that was found gone or of a depth frames cannot be put into.
    xcb_window_t refused = XCB_NONE;
    // Of the last put, while it may still fail.
    unsigned int putSequence = 0;
};

} // namespace quillet
