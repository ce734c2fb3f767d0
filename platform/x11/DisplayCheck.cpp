/*
 * Probes a display by opening and closing a throwaway xcb connection, and turns xcb's connection
 * error codes into readable reasons.
 */
#include "platform/x11/DisplayCheck.h"

#include <xcb/xcb.h>

namespace quillet::DisplayCheck {

namespace {

std::string why(int code) {
    switch (code) {
    case XCB_CONN_CLOSED_PARSE_ERR:
        return "that is not the name of an X display";
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        return "the X server has no such screen";
    case XCB_CONN_ERROR:
        return "no X server answers there, or it refused the connection";
    default:
        return "the connection failed (xcb error " + std::to_string(code) + ")";
    }
}

} // namespace

Status reachable(const std::string& displayName) {
    int screen = 0;
    xcb_connection_t* connection =
        xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screen);
    int code = xcb_connection_has_error(connection);
    // A display name may name a screen the server lacks; that case is mapped to the invalid-screen
    // code so why() can report it.
    if (code == 0 && screen >= xcb_setup_roots_length(xcb_get_setup(connection)))
        code = XCB_CONN_CLOSED_INVALID_SCREEN;
    // Disconnected on every path, error or not, before the result is reported.
    xcb_disconnect(connection);
    if (code != 0)
        return fail(ErrorCode::unavailable, why(code));
    return {};
}

} // namespace quillet::DisplayCheck
