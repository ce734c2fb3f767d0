// One xcb connection of our own (Qt keeps its own; the capture thread opens another), with the
// default screen's root and an atom cache. Only xcb is used, never Xlib, so no process-wide
// error handler can end the program: every X error comes back as the result of the request
// that caused it.
//
// The connection is thread-safe (xcb is); the object is shared by the services that use it.
#pragma once

#include "core/common/Result.h"
#include "platform/x11/AtomCache.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

class XConnection {
public:
    // `displayName` empty means $DISPLAY. Fails with unavailable when no X server answers.
    static Result<std::shared_ptr<XConnection>> open(const std::string& displayName = {});

    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
    ~XConnection();

    xcb_connection_t* get() const { return connection; }
    xcb_window_t root() const { return screen->root; }
    // The number of the default screen, as in the display name's ":0.N".
    int screenNumber() const { return number; }
    const xcb_screen_t& defaultScreen() const { return *screen; }
    AtomCache& atoms() { return *atomCache; }
    // False once the server has gone away or the stream broke; every later request fails.
    bool isAlive() const { return xcb_connection_has_error(connection) == 0; }

    // Whether the server offers the extension (the answer is cached by xcb).
    bool hasExtension(xcb_extension_t& extension) const;

    // A client message about `window` to the window manager, sent to the root the way EWMH
    // asks; an X error is described as failing `request`.
    Status sendToWindowManager(xcb_window_t window, std::string_view type,
                               std::initializer_list<std::uint32_t> data, std::string_view request);

private:
    XConnection(xcb_connection_t* connection, xcb_screen_t* screen, int number);

    xcb_connection_t* connection;
    xcb_screen_t* screen;
    int number;
    std::unique_ptr<AtomCache> atomCache;
};

} // namespace quillet
