// OverlayWindows on X11. Input and visible areas are XFixes regions set as the window's input
// and bounding shapes. The grab is a core pointer and keyboard grab, made on the connection
// the windows belong to (the toolkit's): the server reports grabbed events only to the
// connection that grabbed, and requests on that connection reach the server after the
// window's own creation and mapping. The snapshot reads the root on a connection of our own.
#pragma once

#include "platform/OverlayWindows.h"
#include "platform/x11/XConnection.h"

#include <xcb/xcb.h>

#include <memory>

namespace quillet {

class X11OverlayWindows final : public OverlayWindows {
public:
    // `windowConnection` must outlive this object.
    X11OverlayWindows(xcb_connection_t* windowConnection, std::shared_ptr<XConnection> connection);
    // Over the running QGuiApplication's X connection; unavailable without one, or when the
    // server lacks XFixes 2 or the shape extension.
    static Result<std::unique_ptr<X11OverlayWindows>>
    forToolkit(std::shared_ptr<XConnection> connection);

    Status setInputArea(WindowId window, const std::vector<Rect>& areas) override;
    Status setVisibleArea(WindowId window, const std::optional<std::vector<Rect>>& areas) override;
    Status grabInput(WindowId window) override;
    void releaseInput() override;
    Result<PixelImage> screenSnapshot(const Rect& rect) override;

private:
    Status setShape(WindowId window, std::uint8_t kind, const std::vector<Rect>* areas,
                    const char* request);

    xcb_connection_t* windows;
    std::shared_ptr<XConnection> connection;
    bool grabbed = false;
};

} // namespace quillet
