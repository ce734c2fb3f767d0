/*
 * Gives the tests their own XCB connection, separate from the code under test. It reads the window
 * manager's root and client properties directly, grabs pixels from the root window, and sends the
 * client messages a pager or user action would send. Every query is a blocking request and reply.
 * waitUntil joins them into polling: it syncs with the server, drops queued events, checks the
 * condition, and sleeps until root activity or a short cap. Replies are malloc'd by XCB and freed
 * by the Reply wrapper.
 */
#include "tests/e2e/harness/XTestDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <poll.h>

namespace quillet::e2e {

namespace {

// XCB replies and events are allocated with malloc and must be released with free, not delete.
struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, Free>;

using Clock = std::chrono::steady_clock;

} // namespace

XTestDisplay::XTestDisplay() {
    c = xcb_connect(nullptr, nullptr);
    // On a failed connection rootWindow stays XCB_NONE. isConnected reports the failure, so
    // callers check it before anything else.
    if (xcb_connection_has_error(c)) {
        return;
    }
    rootWindow = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Changes on the root wake waitUntil early.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Subscribing to substructure and property changes on the root makes the window manager's
    // updates arrive as events. Those events wake the poll in waitUntil.
    xcb_change_window_attributes(c, rootWindow, XCB_CW_EVENT_MASK, &mask);
    roundTrip();
}

XTestDisplay::~XTestDisplay() {
    xcb_disconnect(c);
}

bool XTestDisplay::isConnected() const {
    return c != nullptr && !xcb_connection_has_error(c);
}

xcb_atom_t XTestDisplay::atom(const std::string& name) {
    // only_if_exists is 0, so the atom is interned even if no one has used the name yet. A missing
    // reply gives XCB_ATOM_NONE.
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(name.size()), name.c_str()), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

void XTestDisplay::roundTrip() {
    // GetInputFocus is used only because it has a reply. Waiting for that reply means every
    // earlier request has been processed.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

bool XTestDisplay::waitUntil(const std::function<bool()>& condition,
                             std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // The sync comes first, so the condition sees the effect of every request the test sent
        // before it.
        roundTrip();
        // Events are only used to wake the poll. Draining them keeps XCB's queue from growing, and
        // their contents are never inspected.
        while (auto* event = xcb_poll_for_event(c)) {
            std::free(event);
        }
        if (condition()) {
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        // Repaints of other clients send no event to us, so the wait is also capped.
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        // The sleep is capped at 20 ms: with 50 ms left it waits at most 20, and with 5 ms left it
        // waits 5.
        poll(&fd, 1, int(std::min<long>(left.count(), 20)));
    }
}

namespace {

// Reads a 32-bit property of the given type, up to 65536 values. A missing property, a wrong type
// or any other format gives an empty vector.
std::vector<std::uint32_t> words(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                 xcb_atom_t type) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, type, 0, 1 << 16), nullptr));
    if (!reply || reply->format != 32) {
        return {};
    }
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The value length here is in bytes, so dividing by 4 gives the number of 32-bit values.
    return {data, data + xcb_get_property_value_length(reply.get()) / 4};
}

} // namespace

std::vector<xcb_window_t> XTestDisplay::stackingBottomToTop() {
    return words(c, rootWindow, atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
}

std::vector<xcb_window_t> XTestDisplay::clientList() {
    return words(c, rootWindow, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
}

std::vector<xcb_window_t> XTestDisplay::findWindows(const WindowQuery& query) {
    std::vector<xcb_window_t> found;
    // Only managed clients are searched. Each filter that is set must match, and filters left
    // unset accept every window.
    for (xcb_window_t window : clientList()) {
        if (query.pid) {
            auto pid = words(c, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
            if (pid.empty() || pid_t(pid.front()) != *query.pid) {
                continue;
            }
        }
        if (query.wmClass) {
            // "instance\0class\0"
            auto both = text(window, "WM_CLASS");
            // For "xterm\0XTerm\0" the first NUL is at 5 and the next at 11, so the class compared
            // is substr(6, 5), "XTerm". The instance part is ignored.
            auto classStart = both ? both->find('\0') : std::string::npos;
            if (classStart == std::string::npos ||
                both->substr(classStart + 1, both->find('\0', classStart + 1) - classStart - 1) !=
                    *query.wmClass) {
                continue;
            }
        }
        if (query.title) {
            auto title = text(window, "_NET_WM_NAME");
            if (!title) {
                title = text(window, "WM_NAME");
            }
            // _NET_WM_NAME is preferred and WM_NAME is the fallback. A window with neither never
            // matches a query that asks for a title.
            if (title != query.title) {
                continue;
            }
        }
        found.push_back(window);
    }
    return found;
}

std::optional<xcb_window_t> XTestDisplay::findWindow(const WindowQuery& query) {
    auto found = findWindows(query);
    // Zero matches and several matches both give nothing, so a caller cannot pick the wrong window
    // by accident.
    if (found.size() != 1) {
        return std::nullopt;
    }
    return found.front();
}

bool XTestDisplay::exists(xcb_window_t window) {
    xcb_generic_error_t* error = nullptr;
    // The error is fetched and freed, so a vanished window never reaches the event queue as an
    // error.
    Reply<xcb_get_geometry_reply_t> reply(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), &error));
    std::free(error);
    return reply != nullptr;
}

bool XTestDisplay::isViewable(xcb_window_t window) {
    Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::vector<std::uint32_t> XTestDisplay::cardinals(xcb_window_t window,
                                                   const std::string& property) {
    return words(c, window, atom(property), XCB_ATOM_CARDINAL);
}

std::vector<xcb_atom_t> XTestDisplay::atomList(xcb_window_t window, const std::string& property) {
    return words(c, window, atom(property), XCB_ATOM_ATOM);
}

bool XTestDisplay::hasWmState(xcb_window_t window, const std::string& state) {
    auto states = atomList(window, "_NET_WM_STATE");
    return std::find(states.begin(), states.end(), atom(state)) != states.end();
}

std::optional<std::string> XTestDisplay::text(xcb_window_t window, const std::string& property) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
        nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 8) {
        return std::nullopt;
    }
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       std::size_t(xcb_get_property_value_length(reply.get())));
}

std::optional<xcb_window_t> XTestDisplay::windowProperty(xcb_window_t window,
                                                         const std::string& property) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom(property), XCB_ATOM_WINDOW, 0, 1), nullptr));
    // Exactly one 32-bit value is requested and required. Anything else, including an unset
    // property, gives nothing.
    if (!reply || xcb_get_property_value_length(reply.get()) != 4) {
        return std::nullopt;
    }
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

std::optional<xcb_window_t> XTestDisplay::topLevelAncestor(xcb_window_t window) {
    // The walk is limited to 32 levels, and a deeper chain gives nothing.
    for (int depth = 0; depth < 32; ++depth) {
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree) {
            return std::nullopt;
        }
        // The ancestor returned is the last window below the root. For a managed client that is
        // the frame; for an unmanaged one it is the window itself.
        if (tree->parent == rootWindow || tree->parent == XCB_NONE) {
            return window;
        }
        window = tree->parent;
    }
    return std::nullopt;
}

std::optional<Rect> XTestDisplay::outerFrame(xcb_window_t window) {
    auto top = topLevelAncestor(window);
    if (!top) {
        return std::nullopt;
    }
    Reply<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, *top), nullptr));
    if (!g) {
        return std::nullopt;
    }
    const double border = g->border_width;
    // Geometry width excludes the border, so a 400x300 frame with a 1-pixel border gives 402x302.
    return Rect{double(g->x), double(g->y), g->width + 2 * border, g->height + 2 * border};
}

xcb_keycode_t XTestDisplay::keycodeOf(xcb_keysym_t keysym) {
    xcb_connection_t* c = connection();
    const xcb_setup_t* setup = xcb_get_setup(c);
    // The core map is fetched for every keycode at once, in keysyms_per_keycode columns per key.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
        xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, setup->min_keycode, std::uint8_t(count)), nullptr),
        &std::free);
    if (!map)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    // Only the first column is compared. With 4 keysyms per keycode, i = 2 reads syms[8] and
    // returns min_keycode + 2.
    for (int i = 0; i < count; ++i)
        if (syms[i * map->keysyms_per_keycode] == keysym)
            return static_cast<xcb_keycode_t>(setup->min_keycode + i);
    return 0;
}

std::optional<std::uint32_t> XTestDisplay::pixelAt(int x, int y) {
    // A 1x1 Z-pixmap grab of the root with every plane selected reads what is actually on screen
    // at that point.
    Reply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, rootWindow, std::int16_t(x),
                                          std::int16_t(y), 1, 1, ~0u),
                            nullptr));
    // Any depth other than 24 gives nothing, because the byte order decoded below holds only for
    // 24-bit TrueColor.
    if (!image || image->depth != 24 || xcb_get_image_data_length(image.get()) < 4) {
        return std::nullopt;
    }
    const std::uint8_t* p = xcb_get_image_data(image.get());
    // 24-bit TrueColor in 32-bit little-endian pixels: B, G, R, unused.
    return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

bool XTestDisplay::isColour(std::optional<std::uint32_t> pixel, std::uint32_t rgb) {
    if (!pixel) {
        return false;
    }
    for (int shift : {0, 8, 16}) {
        const int a = int((*pixel >> shift) & 0xff);
        const int b = int((rgb >> shift) & 0xff);
        // Each channel may differ by up to 8. For 0x00ff00, a pixel of 0x07ff03 passes, and
        // 0x0aff00 fails on red.
        if (std::abs(a - b) > 8) {
            return false;
        }
    }
    return true;
}

void XTestDisplay::iconify(xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    // The message goes to the root with substructure redirect and notify masks, so the window
    // manager, not the client, receives it.
    message.type = atom("WM_CHANGE_STATE");
    constexpr std::uint32_t iconicState = 3;
    message.data.data32[0] = iconicState;
    xcb_send_event(c, 0, rootWindow,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

void XTestDisplay::requestClose(xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // An empty event mask delivers the message only to the client that created the window.
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

void XTestDisplay::setStringProperty(xcb_window_t window, const std::string& property,
                                     const std::string& value) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(property), XCB_ATOM_STRING, 8,
                        std::uint32_t(value.size()), value.data());
    // The flush sends the change right away, so the client can see it while the test waits on
    // something else.
    xcb_flush(c);
}

} // namespace quillet::e2e
