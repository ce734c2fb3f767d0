/*
 * Opens the xcb connection and selects the screen named by the display, then interns a fixed set
 * of atoms up front in one cache. The object keeps the raw connection, its screen and the cache
 * for the services that share it. The cache is destroyed before the connection is closed.
 * Window-manager requests are sent as client messages to the root, and their X errors are turned
 * into Status values.
 */
#include "platform/x11/XConnection.h"

#include "platform/x11/XReply.h"

#include <algorithm>

namespace quillet {

namespace {

// The atoms every window-list read needs, interned up front in one round trip.
constexpr std::string_view commonAtoms[] = {
    "UTF8_STRING",
    "COMPOUND_TEXT",
    "WM_STATE",
    "WM_CHANGE_STATE",
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "_NET_SUPPORTED",
    "_NET_CLIENT_LIST",
    "_NET_CLIENT_LIST_STACKING",
    "_NET_CURRENT_DESKTOP",
    "_NET_ACTIVE_WINDOW",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_FRAME_EXTENTS",
    "_NET_WM_NAME",
    "_NET_WM_PID",
    "_NET_WM_ICON",
    "_NET_WM_DESKTOP",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_STICKY",
    "_NET_WM_WINDOW_OPACITY",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_WM_WINDOW_TYPE_SPLASH",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_DND",
    "_GTK_APPLICATION_ID",
    "_KDE_NET_WM_DESKTOP_FILE",
};

} // namespace

Result<std::shared_ptr<XConnection>> XConnection::open(const std::string& displayName) {
    int screenNumber = 0;
    xcb_connection_t* c =
        xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screenNumber);
    if (int code = xcb_connection_has_error(c); code != 0) {
        // xcb_connect returns a connection object even on failure, so it must still be freed.
        xcb_disconnect(c);
        return fail(ErrorCode::unavailable,
                    "no X display can be reached (xcb error " + std::to_string(code) + ")");
    }
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Walks the roots to the screen picked by the display name, stopping early if the setup lists
    // fewer.
    for (int i = 0; i < screenNumber && roots.rem; ++i) {
        xcb_screen_next(&roots);
    }
    if (roots.rem == 0) {
        xcb_disconnect(c);
        return fail(ErrorCode::unavailable, "the X display has no screen");
    }
    // The constructor is private, so make_shared cannot be used.
    return std::shared_ptr<XConnection>(new XConnection(c, roots.data, screenNumber));
}

XConnection::XConnection(xcb_connection_t* connection, xcb_screen_t* screen, int number)
    : connection(connection), screen(screen), number(number),
      atomCache(std::make_unique<AtomCache>(connection, commonAtoms)) {}

XConnection::~XConnection() {
    // The cache was built over this connection, so it goes before the connection is closed.
    atomCache.reset();
    xcb_disconnect(connection);
}

bool XConnection::hasExtension(xcb_extension_t& extension) const {
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(connection, &extension);
    // xcb may return null when the query cannot be answered; that counts as absent.
    return data != nullptr && data->present;
}

Status XConnection::sendToWindowManager(xcb_window_t window, std::string_view type,
                                        std::initializer_list<std::uint32_t> data,
                                        std::string_view request) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atomCache->get(type);
    // data32 has room for five words, and any not given stay zero from the value-initialised
    // message.
    std::copy(data.begin(), data.end(), message.data.data32);
    XErrorPtr error(xcb_request_check(
        connection, xcb_send_event_checked(connection, 0, root(),
                                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                                               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                           reinterpret_cast<const char*>(&message))));
    if (error)
        return std::unexpected(errorFromX(*error, request));
    return {};
}

} // namespace quillet
