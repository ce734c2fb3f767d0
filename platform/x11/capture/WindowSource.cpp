/*
 * open() selects events on the window, reads its attributes, finds and redirects its top-level
 * through attach() and then creates a damage object. From then on the structure handlers and
 * destroyedNotify() keep the flags current and mark the pixmap stale. picture() names the pixmap
 * again through name() before handing it out. The destructor gives everything back, and the
 * destroyed and topLevelDestroyed flags decide which resources are still there to free.
 */
#include "platform/x11/capture/WindowSource.h"

#include "platform/x11/XReply.h"

#include <xcb/composite.h>

namespace quillet {

namespace {

Error gone() {
    return {ErrorCode::notFound, "the window no longer exists"};
}

Error notViewable() {
    return {ErrorCode::notFound, "the window is not on screen"};
}

} // namespace

Result<std::unique_ptr<WindowSource>> WindowSource::open(xcb_connection_t* connection,
                                                         xcb_window_t root, xcb_window_t window,
                                                         EventSelections& selections) {
    if (window == root || window == XCB_NONE) {
        return std::unexpected(gone());
    }
    // Owned before anything is selected, so every early return below runs the destructor, which
    // releases the selection (and the top-level, when attach got that far).
    std::unique_ptr<WindowSource> source(new WindowSource(connection, root, window, selections));
    // Selected before anything is read: if the window still exists when the attributes come
    // back, its destruction will be reported.
    selections.select(window);
    xcb_generic_error_t* rawError = nullptr;
    XReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), &rawError));
    XErrorPtr error(rawError);
    if (!attributes) {
        // Recorded so the destructor tells the selections that the window is gone.
        source->destroyed = true;
        return std::unexpected(gone());
    }
    if (attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) {
        return fail(ErrorCode::unavailable, "the window has no picture (it only takes input)");
    }
    source->viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    if (auto attached = source->attach(); !attached) {
        return std::unexpected(attached.error());
    }
    // Created last, so a source that failed to attach has no damage object and the destructor
    // skips it.
    source->damageId = xcb_generate_id(connection);
    xcb_damage_create(connection, source->damageId, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    return source;
}

WindowSource::WindowSource(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                           EventSelections& selections)
    : c(connection), rootWindow(root), client(window), selections(selections) {}

WindowSource::~WindowSource() {
    freePixmap();
    // A damage object dies with its window; destroying it again would only earn an error.
    if (damageId != XCB_NONE && !destroyed) {
        xcb_damage_destroy(c, damageId);
    }
    detachTopLevel();
    selections.release(client, destroyed);
    xcb_flush(c);
}

Status WindowSource::attach() {
    xcb_window_t current = client;
    // Climbs parents until it reaches the one just below the root; a window whose parent is the
    // root is its own top-level.
    for (;;) {
        XReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, current), nullptr));
        if (!tree) {
            // Only the client's own disappearance counts as destroyed; an ancestor vanishing
            // during the walk still reports gone, but leaves destroyed false.
            destroyed = current == client;
            return std::unexpected(gone());
        }
        if (tree->parent == rootWindow || tree->parent == XCB_NONE) {
            break;
        }
        current = tree->parent;
    }
    topLevel = current;
    // A new top-level starts out alive, even after the old one was destroyed.
    topLevelDestroyed = false;
    if (topLevel != client) {
        selections.select(topLevel);
    }
    XReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, topLevel), nullptr));
    if (!geometry) {
        return std::unexpected(gone());
    }
    if (geometry->depth != 24 && geometry->depth != 32) {
        return fail(ErrorCode::unavailable, "the window's colour depth (" +
                                                std::to_string(geometry->depth) +
                                                " bits) cannot be captured");
    }
    // stale makes the next picture() name the pixmap; redirected lets detachTopLevel undo only a
    // redirect that was actually made.
    xcb_composite_redirect_window(c, topLevel, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    redirected = true;
    stale = true;
    return {};
}

void WindowSource::detachTopLevel() {
    if (topLevel == XCB_NONE) {
        return;
    }
    freePixmap();
    // A destroyed top-level is not unredirected, and the selections are told that it is gone.
    const bool gone = topLevelDestroyed || (topLevel == client && destroyed);
    if (redirected && !gone) {
        xcb_composite_unredirect_window(c, topLevel, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    }
    redirected = false;
    if (topLevel != client) {
        selections.release(topLevel, gone);
    }
    topLevel = XCB_NONE;
}

void WindowSource::freePixmap() {
    // A named pixmap outlives its window, so it is freed even when the window is gone.
    if (pixmap != XCB_NONE) {
        xcb_free_pixmap(c, pixmap);
        pixmap = XCB_NONE;
    }
    stale = true;
}

bool WindowSource::readViewable() {
    XReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, client), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool WindowSource::configured(const xcb_configure_notify_event_t& event) {
    // Moving the frame leaves its pixmap as it was; only a change of size, border or the
    // client's place inside the frame needs a new one.
    bool changed = false;
    if (event.window == topLevel) {
        // The frame's position is left at zero. A frame moved from (10, 10) to (50, 50) that stays
        // 800×600 with border 0 compares equal to what was named and returns false.
        changed = Shape{0, 0, event.width, event.height, event.border_width} != frameShape;
    }
    if (event.window == client && client != topLevel) {
        // For a reparented client, its x and y are its place in its parent, which sets where its
        // rectangle lies in the frame's pixmap.
        changed = changed || Shape{event.x, event.y, event.width, event.height,
                                   event.border_width} != clientShape;
    }
    if (changed) {
        stale = true;
    }
    return changed;
}

bool WindowSource::mappedOrUnmapped() {
    // Rereads the map state with a round trip and always reports a change: a window that appears
    // or vanishes needs a new frame either way.
    viewable = readViewable();
    freePixmap();
    return true;
}

bool WindowSource::reparented() {
    if (destroyed) {
        return false;
    }
    // The old top-level's redirect and selection are given back before attach() makes the new
    // ones.
    detachTopLevel();
    if (!attach()) {
        return false;
    }
    viewable = readViewable();
    return true;
}

void WindowSource::destroyedNotify(xcb_window_t w) {
    if (w == client) {
        destroyed = true;
    }
    if (w == topLevel) {
        topLevelDestroyed = true;
        if (pixmap != XCB_NONE) {
            freePixmap();
        }
    }
}

Status WindowSource::name() {
    freePixmap();
    if (!viewable) {
        return std::unexpected(notViewable());
    }
    // All four requests are sent before any reply is waited on, so naming costs one round trip.
    const xcb_pixmap_t named = xcb_generate_id(c);
    const auto naming = xcb_composite_name_window_pixmap_checked(c, topLevel, named);
    const auto frameGeometry = xcb_get_geometry(c, topLevel);
    const auto clientGeometry = xcb_get_geometry(c, client);
    const auto offset = xcb_translate_coordinates(c, client, topLevel, 0, 0);
    XErrorPtr namingError(xcb_request_check(c, naming));
    XReply<xcb_get_geometry_reply_t> frame(xcb_get_geometry_reply(c, frameGeometry, nullptr));
    XReply<xcb_get_geometry_reply_t> inner(xcb_get_geometry_reply(c, clientGeometry, nullptr));
    XReply<xcb_translate_coordinates_reply_t> place(
        xcb_translate_coordinates_reply(c, offset, nullptr));
    if (namingError) {
        // Unmapped between the last event and now: the map notification will follow.
        return std::unexpected(notViewable());
    }
    // Stored only once naming succeeded, so the freePixmap() calls below free a pixmap that
    // exists.
    pixmap = named;
    if (!frame || !inner || !place) {
        freePixmap();
        return std::unexpected(gone());
    }
    // The pixmap includes the frame's border; the client's rectangle starts inside it.
    const PixelRect whole{0, 0, frame->width + 2 * frame->border_width,
                          frame->height + 2 * frame->border_width};
    // Example: a frame of 800×600 with border 2, and the client 792×572 at (4, 24) in it, gives
    // whole 0,0 804×604, inside 6,26 792×572 and outer 2,2 800×600.
    const PixelRect inside{frame->border_width + place->dst_x, frame->border_width + place->dst_y,
                           inner->width, inner->height};
    const PixelRect outer{frame->border_width, frame->border_width, frame->width, frame->height};
    // The client's rectangle is clipped to the pixmap, so a client reaching past the frame is cut
    // at the pixmap's edge.
    current = Picture{pixmap, inside.intersection(whole), outer, frame->depth};
    frameShape = {0, 0, frame->width, frame->height, frame->border_width};
    clientShape = {inner->x, inner->y, inner->width, inner->height, inner->border_width};
    stale = false;
    // A client wholly outside the pixmap leaves an empty rectangle, and that is treated like an
    // unmapped window.
    if (current.client.isEmpty()) {
        freePixmap();
        return std::unexpected(notViewable());
    }
    return {};
}

Result<WindowSource::Picture> WindowSource::picture() {
    if (destroyed) {
        return std::unexpected(gone());
    }
    if (!viewable || topLevel == XCB_NONE) {
        return std::unexpected(notViewable());
    }
    if (stale) {
        if (auto named = name(); !named) {
            return std::unexpected(named.error());
        }
    }
    // Subtracting with no regions clears all the damage; it is done after naming, so any change
    // from here on raises a new notification.
    if (damagePending) {
        xcb_damage_subtract(c, damageId, XCB_NONE, XCB_NONE);
        damagePending = false;
    }
    return current;
}

} // namespace quillet
