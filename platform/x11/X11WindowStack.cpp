/*
 * Builds the stack of shown windows, front to back, from the root's children. QueryTree of the
 * root and _NET_CLIENT_LIST are requested together. clientsByTopLevel climbs from each listed
 * client to the root child that frames it. The attributes and geometry of every child are then
 * pipelined, and only viewable children are kept. ClientWindowReader reads the facts of each
 * visible child's subject: the client inside a managed frame, or else the window itself. The
 * bottom-to-top list is finally reversed into StackedWindows. InputOnly children are kept with
 * alpha 0 and carry no client facts.
 */
#include "platform/x11/X11WindowStack.h"

#include "platform/x11/XProperty.h"
#include "platform/x11/XReply.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace quillet {

namespace {

// Window managers reparent a client once or twice; anything deeper is not a client of theirs.
constexpr int maximumReparentingDepth = 8;

// A one-to-one mapping. The return after the switch covers values outside the enumerators.
HoverTriggerWindowType typeOf(WindowKind kind) {
    switch (kind) {
    case WindowKind::normal:
        return HoverTriggerWindowType::normal;
    case WindowKind::dialog:
        return HoverTriggerWindowType::dialog;
    case WindowKind::utility:
        return HoverTriggerWindowType::utility;
    case WindowKind::toolbar:
        return HoverTriggerWindowType::toolbar;
    case WindowKind::menu:
        return HoverTriggerWindowType::menu;
    case WindowKind::splash:
        return HoverTriggerWindowType::splash;
    case WindowKind::dock:
        return HoverTriggerWindowType::dock;
    case WindowKind::desktop:
        return HoverTriggerWindowType::desktop;
    case WindowKind::dropdownMenu:
        return HoverTriggerWindowType::dropdownMenu;
    case WindowKind::popupMenu:
        return HoverTriggerWindowType::popupMenu;
    case WindowKind::combo:
        return HoverTriggerWindowType::combo;
    case WindowKind::tooltip:
        return HoverTriggerWindowType::tooltip;
    case WindowKind::notification:
        return HoverTriggerWindowType::notification;
    case WindowKind::dnd:
        return HoverTriggerWindowType::dnd;
    }
    return HoverTriggerWindowType::normal;
}

// A root child that shows.
struct Shown {
    xcb_window_t topLevel = XCB_NONE;
    // The client inside a managed frame, else the window itself.
    xcb_window_t subject = XCB_NONE;
    bool isManaged = false;
    bool isOverrideRedirect = false;
    bool isInputOnly = false;
    // Includes the border. For x=10, y=20, width=100, height=50 and border 2, the outer rect is
    // {10, 20, 104, 54}.
    Rect outer;
    // Inside the border, {12, 22, 100, 50} in that example. For a managed window it is replaced by
    // the client's own rect.
    Rect inner;
};

} // namespace

X11WindowStack::X11WindowStack(std::shared_ptr<XConnection> connection)
    : connection(connection), reader(std::move(connection)) {}

// Climbs every client one level per round. A round sends all of its QueryTree requests before
// awaiting any reply, so the cost is one round trip per level, not per client. For a client C
// framed by F under the root: round 0 finds parent F, and round 1 finds the root and records F→C.
// A client whose parent is already the root maps to itself.
std::map<xcb_window_t, xcb_window_t>
X11WindowStack::clientsByTopLevel(std::span<const std::uint32_t> clients) {
    xcb_connection_t* c = connection->get();
    const xcb_window_t root = connection->root();
    // (window reached so far, the client it was reached from)
    std::vector<std::pair<xcb_window_t, xcb_window_t>> climbing;
    for (std::uint32_t client : clients)
        climbing.emplace_back(client, client);
    std::map<xcb_window_t, xcb_window_t> result;
    for (int depth = 0; depth < maximumReparentingDepth && !climbing.empty(); ++depth) {
        std::vector<xcb_query_tree_cookie_t> cookies;
        cookies.reserve(climbing.size());
        for (const auto& [window, client] : climbing)
            cookies.push_back(xcb_query_tree(c, window));
        std::vector<std::pair<xcb_window_t, xcb_window_t>> next;
        for (std::size_t i = 0; i < climbing.size(); ++i) {
            xcb_generic_error_t* error = nullptr;
            XReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, cookies[i], &error));
            // The error is freed either way. A failed query only drops that client.
            XErrorPtr discarded(error);
            // A client that vanished on the way is simply not found.
            if (!tree)
                continue;
            if (tree->parent == root)
                result.try_emplace(climbing[i].first, climbing[i].second);
            else if (tree->parent != XCB_NONE)
                next.emplace_back(tree->parent, climbing[i].second);
        }
        climbing = std::move(next);
    }
    return result;
}

Result<std::vector<StackedWindow>> X11WindowStack::frontToBack() {
    // A closed connection is reported as unavailable before any request is sent.
    if (!connection->isAlive())
        return fail(ErrorCode::unavailable, "the connection to the X server is closed");
    xcb_connection_t* c = connection->get();
    const xcb_window_t root = connection->root();

    const auto treeCookie = xcb_query_tree(c, root);
    const auto clientsCookie =
        XProperty::request(c, root, connection->atoms().get("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    // Both requests are already sent, so awaiting them one after the other costs a single round
    // trip.
    XReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, treeCookie, nullptr));
    const XProperty clientList = XProperty::await(c, clientsCookie);
    if (!tree)
        return fail(ErrorCode::unavailable, "the X server did not list its windows");
    // Bottom to top.
    const std::span<const xcb_window_t> children(
        xcb_query_tree_children(tree.get()),
        std::size_t(xcb_query_tree_children_length(tree.get())));
    // Without a window manager nothing is managed and every window stands for itself.
    const auto managed = clientsByTopLevel(clientList.words());

    // Every child's two requests are sent before any reply is awaited.
    struct Requests {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
    };
    std::vector<Requests> requests;
    requests.reserve(children.size());
    for (xcb_window_t child : children)
        requests.push_back({xcb_get_window_attributes(c, child), xcb_get_geometry(c, child)});

    std::vector<Shown> shown;
    for (std::size_t i = 0; i < children.size(); ++i) {
        xcb_generic_error_t* error = nullptr;
        XReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, requests[i].attributes, &error));
        XErrorPtr attributesError(error);
        error = nullptr;
        XReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c, requests[i].geometry, &error));
        XErrorPtr geometryError(error);
        // Children that are unmapped, or not viewable because an ancestor is unmapped, are
        // skipped. So are children whose replies failed because the window has gone.
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const double border = geometry->border_width;
        Shown window;
        window.topLevel = children[i];
        const auto client = managed.find(children[i]);
        window.isManaged = client != managed.end();
        window.subject = window.isManaged ? client->second : children[i];
        window.isOverrideRedirect = attributes->override_redirect != 0;
        window.isInputOnly = attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY;
        window.outer = {double(geometry->x), double(geometry->y),
                        double(geometry->width) + 2 * border,
                        double(geometry->height) + 2 * border};
        window.inner = {double(geometry->x) + border, double(geometry->y) + border,
                        double(geometry->width), double(geometry->height)};
        shown.push_back(window);
    }

    // InputOnly windows are left out of the property read. They are emitted below without client
    // facts.
    std::vector<xcb_window_t> subjects;
    for (const Shown& window : shown)
        if (!window.isInputOnly)
            subjects.push_back(window.subject);
    std::map<xcb_window_t, ClientWindow> facts;
    for (ClientWindow& window : reader.read(subjects))
        facts.emplace(window.id, std::move(window));

    std::vector<StackedWindow> result;
    result.reserve(shown.size());
    // Reverse iteration turns the server's bottom-to-top order into front to back.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        StackedWindow stacked{.id = it->subject, .frame = it->outer, .clientFrame = it->inner};
        // An InputOnly window shows nothing, so it is kept only with its geometry and alpha 0.
        if (it->isInputOnly) {
            stacked.alpha = 0;
            result.push_back(std::move(stacked));
            continue;
        }
        const auto found = facts.find(it->subject);
        // Gone since its frame was read.
        if (found == facts.end())
            continue;
        const ClientWindow& window = found->second;
        // For a managed window, the frame's interior is the decoration area, so the client's own
        // rect from the reader replaces it.
        if (it->isManaged)
            stacked.clientFrame = window.clientRect;
        stacked.ownerPid = window.pid;
        // An override-redirect window that declares no window type gets the untyped
        // override-redirect type. Every other window is mapped from its kind.
        stacked.type = it->isOverrideRedirect && !window.hasWindowType
                           ? HoverTriggerWindowType::untypedOverrideRedirect
                           : typeOf(window.kind);
        stacked.alpha = window.opacity;
        stacked.title = window.title;
        stacked.applicationName = window.applicationName();
        stacked.bundleIdentifier = window.bundleIdentifier();
        result.push_back(std::move(stacked));
    }
    return result;
}

} // namespace quillet
