/*
 * Shapes overlay windows with XFixes regions, grabs the pointer and keyboard for them, and copies
 * pixels off the root window. Shape and grab requests go on the toolkit's connection `windows`,
 * while the snapshot goes on the separate XConnection. forToolkit checks the toolkit connection
 * and both extensions before constructing. The constructor's version query must come before any
 * region request. grabInput sets `grabbed` only when both grabs succeed, and releaseInput ungrabs
 * only while it is set.
 */
#include "platform/x11/X11OverlayWindows.h"

#include "platform/x11/XReply.h"

#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <xcb/shape.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace quillet {

namespace {

// X coordinates are 16-bit: a rectangle is clipped into what they can say.
xcb_rectangle_t xRectangle(const Rect& r) {
    // A non-finite coordinate (NaN or infinity) becomes 0 before clamping, so every later
    // int16/uint16 cast gets a value inside its range.
    const auto clamp = [](double v, double low, double high) {
        return std::clamp(std::isfinite(v) ? v : 0.0, low, high);
    };
    constexpr double lowest = std::numeric_limits<std::int16_t>::min();
    constexpr double highest = std::numeric_limits<std::int16_t>::max();
    // Min edges round down and max edges round up, so the X rectangle covers every pixel the Rect
    // touches: minX 10.4 and maxX 20.2 give left 10, right 21, width 11.
    const double left = clamp(std::floor(r.minX()), lowest, highest);
    const double top = clamp(std::floor(r.minY()), lowest, highest);
    // Bounding right and bottom below by left and top keeps the width and height from going
    // negative: a Rect at x 40000, 10 wide, gives left 32767, right 32767, width 0.
    const double right = clamp(std::ceil(r.maxX()), left, highest);
    const double bottom = clamp(std::ceil(r.maxY()), top, highest);
    // Both edges lie in [-32768, 32767], so each difference is at most 65535 and fits in uint16.
    return {std::int16_t(left), std::int16_t(top), std::uint16_t(right - left),
            std::uint16_t(bottom - top)};
}

// Turns a failed grab status into a message naming the device. Already-grabbed and frozen both
// read as another program holding it, and any other status, such as an invalid time, falls to the
// generic refusal.
std::string grabFailure(const char* device, std::uint8_t status) {
    switch (status) {
    case XCB_GRAB_STATUS_ALREADY_GRABBED:
    case XCB_GRAB_STATUS_FROZEN:
        return std::string("another program holds the ") + device;
    case XCB_GRAB_STATUS_NOT_VIEWABLE:
        return "the window taking the " + std::string(device) + " is not shown";
    default:
        return "the X server refused to hand over the " + std::string(device);
    }
}

} // namespace

// The reply is awaited, so construction blocks until the server answers. It is held only until the
// constructor returns, and no field records the version.
X11OverlayWindows::X11OverlayWindows(xcb_connection_t* windowConnection,
                                     std::shared_ptr<XConnection> connection)
    : windows(windowConnection), connection(std::move(connection)) {
    // XFixes answers region requests only after the client has said which version it speaks.
    XReply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
        windows,
        xcb_xfixes_query_version(windows, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
        nullptr));
}

// The checks run in order: the toolkit connection, then XFixes, then shape. Extension presence is
// asked of `connection`, not of the toolkit connection.
Result<std::unique_ptr<X11OverlayWindows>>
X11OverlayWindows::forToolkit(std::shared_ptr<XConnection> connection) {
    // A process without a graphical application (a test of the platform alone) has no toolkit
    // connection to share.
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // nativeInterface gives null when Qt is not running on its X11 platform plugin, which ends in
    // the unavailable failure below.
    auto* application = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* windows = application ? application->connection() : nullptr;
    if (windows == nullptr)
        return fail(ErrorCode::unavailable, "the toolkit does not run on this X server");
    if (!connection->hasExtension(xcb_xfixes_id))
        return fail(ErrorCode::unavailable, "the X server does not offer XFixes");
    if (!connection->hasExtension(xcb_shape_id))
        return fail(ErrorCode::unavailable, "the X server does not offer the shape extension");
    return std::make_unique<X11OverlayWindows>(windows, std::move(connection));
}

// A null `areas` sends region None, which clears the shape. A non-null list that is empty, or
// holds only empty rectangles, makes a region with no rectangles, so that shape covers nothing.
Status X11OverlayWindows::setShape(WindowId window, std::uint8_t kind,
                                   const std::vector<Rect>* areas, const char* request) {
    xcb_xfixes_region_t region = XCB_NONE;
    if (areas) {
        std::vector<xcb_rectangle_t> rectangles;
        rectangles.reserve(areas->size());
        // Empty rectangles are dropped rather than sent as zero-sized entries.
        for (const Rect& area : *areas)
            if (!area.isEmpty())
                rectangles.push_back(xRectangle(area));
        // The region id is made on `windows`, the same connection as the shape request that uses
        // it.
        region = xcb_generate_id(windows);
        xcb_xfixes_create_region(windows, region, std::uint32_t(rectangles.size()),
                                 rectangles.data());
    }
    // No region removes the shape: the whole window again.
    XErrorPtr error(xcb_request_check(
        windows, xcb_xfixes_set_window_shape_region_checked(windows, window, kind, 0, 0, region)));
    // The region is destroyed even when the shape request failed, so its id never stays allocated
    // on the server.
    if (region != XCB_NONE)
        xcb_xfixes_destroy_region(windows, region);
    // xcb_request_check has already sent and waited on the shape request; this flush sends the
    // destroy, which nothing waits on.
    xcb_flush(windows);
    if (error)
        return std::unexpected(errorFromX(*error, request));
    return {};
}

Status X11OverlayWindows::setInputArea(WindowId window, const std::vector<Rect>& areas) {
    // The input shape always gets a list, so it can never be cleared through here.
    return setShape(window, XCB_SHAPE_SK_INPUT, &areas, "the input shape");
}

Status X11OverlayWindows::setVisibleArea(WindowId window,
                                         const std::optional<std::vector<Rect>>& areas) {
    // nullopt becomes a null pointer, restoring the window's full bounding shape.
    return setShape(window, XCB_SHAPE_SK_BOUNDING, areas ? &*areas : nullptr, "the bounding shape");
}

// The pointer is grabbed before the keyboard, and a keyboard failure releases the pointer again.
// Example: another client holds the keyboard, status is ALREADY_GRABBED, the pointer is ungrabbed
// and the message reads "another program holds the keyboard".
Status X11OverlayWindows::grabInput(WindowId window) {
    // Events go to the grab window itself, whatever is under the pointer, so an overlay that
    // spans several screens gets them all.
    constexpr std::uint16_t pointerEvents =
        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
        XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW;
    // The checks run in order: an X error, then a null reply (the connection has closed), then a
    // non-success status.
    xcb_generic_error_t* error = nullptr;
    XReply<xcb_grab_pointer_reply_t> pointer(xcb_grab_pointer_reply(
        windows,
        xcb_grab_pointer(windows, 0, window, pointerEvents, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        &error));
    XErrorPtr pointerError(error);
    if (pointerError)
        return std::unexpected(errorFromX(*pointerError, "the pointer grab"));
    if (!pointer)
        return fail(ErrorCode::unavailable, "the connection to the X server is closed");
    if (pointer->status != XCB_GRAB_STATUS_SUCCESS)
        return fail(ErrorCode::unavailable, grabFailure("pointer", pointer->status));

    // `error` is reused for the keyboard reply and must start null again.
    error = nullptr;
    XReply<xcb_grab_keyboard_reply_t> keyboard(
        xcb_grab_keyboard_reply(windows,
                                xcb_grab_keyboard(windows, 0, window, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                &error));
    XErrorPtr keyboardError(error);
    // Any of the three keyboard failures leads to the same undo before the reason is picked.
    if (!keyboard || keyboardError || keyboard->status != XCB_GRAB_STATUS_SUCCESS) {
        // Nothing stays taken.
        xcb_ungrab_pointer(windows, XCB_CURRENT_TIME);
        xcb_flush(windows);
        if (keyboardError)
            return std::unexpected(errorFromX(*keyboardError, "the keyboard grab"));
        if (!keyboard)
            return fail(ErrorCode::unavailable, "the connection to the X server is closed");
        return fail(ErrorCode::unavailable, grabFailure("keyboard", keyboard->status));
    }
    grabbed = true;
    return {};
}

// Calling it with nothing grabbed does nothing, so it may run any number of times.
void X11OverlayWindows::releaseInput() {
    if (!grabbed)
        return;
    grabbed = false;
    xcb_ungrab_keyboard(windows, XCB_CURRENT_TIME);
    xcb_ungrab_pointer(windows, XCB_CURRENT_TIME);
    // The flush sends the ungrabs at once instead of leaving them queued until some later request.
    xcb_flush(windows);
}

// Needs the integral rectangle to lie wholly on the default screen. On a 1920×1080 screen, {1900,
// 0, 40, 10} intersects to 20 wide, which differs from the request, so it fails with notFound.
Result<PixelImage> X11OverlayWindows::screenSnapshot(const Rect& rect) {
    if (!connection->isAlive())
        return fail(ErrorCode::unavailable, "the connection to the X server is closed");
    xcb_connection_t* c = connection->get();
    const xcb_screen_t& screen = connection->defaultScreen();
    // GetImage of the root fails for any part outside it.
    const Rect wanted = rect.integral();
    const auto inside = wanted.intersection(
        Rect{0, 0, double(screen.width_in_pixels), double(screen.height_in_pixels)});
    if (!inside || *inside != wanted)
        return fail(ErrorCode::notFound, "the rectangle is not all on the screen");
    const xcb_setup_t* setup = xcb_get_setup(c);
    // Only LSB-first is accepted, because the pixel bytes are copied unchanged as B G R X.
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return fail(ErrorCode::unavailable, "the X server's pixel byte order is not supported");

    const int width = int(inside->width);
    const int height = int(inside->height);
    xcb_generic_error_t* error = nullptr;
    // Plane mask ~0u asks for all bit planes.
    XReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen.root, std::int16_t(inside->x),
                      std::int16_t(inside->y), std::uint16_t(width), std::uint16_t(height), ~0u),
        &error));
    XErrorPtr imageError(error);
    if (imageError)
        return std::unexpected(errorFromX(*imageError, "GetImage"));
    if (!image)
        return fail(ErrorCode::unavailable, "the connection to the X server is closed");
    // Depth 24 and 32 come as 32 bits per pixel, B G R X in memory.
    const auto bytes = std::size_t(xcb_get_image_data_length(image.get()));
    // At 32 bits per pixel each row is exactly width*4 bytes: 100×50 needs stride 400 and 20000
    // bytes.
    const std::size_t stride = std::size_t(width) * 4;
    // The length check keeps the memcpy below from reading past the reply data.
    if ((image->depth != 24 && image->depth != 32) || bytes < stride * std::size_t(height))
        return fail(ErrorCode::unavailable, "the screen's pixel format is not supported");
    // The copy treats the new buffer as rows of exactly width*4 bytes, copied in one block.
    auto out = PixelImage::allocate(width, height, PixelFormat::bgrx32);
    std::memcpy(out.bytes, xcb_get_image_data(image.get()), stride * std::size_t(height));
    return out.image;
}

} // namespace quillet
