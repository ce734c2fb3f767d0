/*
 * present() gets a graphics context for the presentation's window through useWindow(), copies the
 * frame and its patches into the shared segment and queues a shared-memory put from it. failed()
 * matches a later error against that put's sequence number and stops drawing into that window.
 * dropWindow() always clears the context and the window together.
 */
#include "platform/x11/capture/WindowPresenter.h"

#include "platform/x11/XReply.h"
#include "platform/x11/capture/ImageReader.h"

namespace quillet {

WindowPresenter::~WindowPresenter() {
    dropWindow();
}

bool WindowPresenter::present(const PixelImage& frame, const FramePresentation& presentation) {
    if (!shm.isEnabled() || frame.isNull() || frame.width != presentation.width ||
        frame.height != presentation.height) {
        return false;
    }
    if (!useWindow(presentation.window)) {
        return false;
    }
    // Four bytes a pixel: a 640×480 frame has a 2560-byte stride and needs 1,228,800 bytes.
    const std::size_t stride = std::size_t(frame.width) * 4;
    const std::size_t bytes = stride * std::size_t(frame.height);
    // The segment is kept when readBufferSize, given its current size, asks for no other size;
    // otherwise a new one is made.
    if (!segment.isAttached() || readBufferSize(segment.size(), bytes) != segment.size()) {
        if (!segment.create(readBufferSize(0, bytes))) {
            return false;
        }
    }
    static const FramePatches none;
    drawPresentedFrame(frame, presentation.patches ? *presentation.patches : none, segment.data(),
                       stride);
    const xcb_void_cookie_t put = xcb_shm_put_image(
        c, window, gc, std::uint16_t(frame.width), std::uint16_t(frame.height), 0, 0,
        std::uint16_t(frame.width), std::uint16_t(frame.height), std::int16_t(presentation.x),
        std::int16_t(presentation.y), depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment.id(), 0);
    // Kept so failed() can tell this put's error from any other error on the connection.
    putSequence = put.sequence;
    return true;
}

void WindowPresenter::failed(const xcb_generic_error_t& error) {
    if (window == XCB_NONE || error.full_sequence != putSequence) {
        return;
    }
    // refused holds one window, so useWindow() will not make a context for it again.
    refused = window;
    dropWindow();
}

bool WindowPresenter::useWindow(xcb_window_t target) {
    if (target == window && gc != XCB_NONE) {
        return true;
    }
    if (target == XCB_NONE || target == refused) {
        return false;
    }
    dropWindow();
    XReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, target), nullptr));
    // Frames are 32 bits a pixel, as the server keeps depths 24 and 32.
    if (!geometry || (geometry->depth != 24 && geometry->depth != 32)) {
        refused = target;
        return false;
    }
    gc = xcb_generate_id(c);
    const std::uint32_t noExposures = 0;
    xcb_create_gc(c, gc, target, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    window = target;
    depth = geometry->depth;
    return true;
}

void WindowPresenter::dropWindow() {
    if (gc != XCB_NONE) {
        xcb_free_gc(c, gc);
    }
    gc = XCB_NONE;
    window = XCB_NONE;
}

} // namespace quillet
