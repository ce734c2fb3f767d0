// The X side of one captured window, on the capture thread's connection.
//
// The window manager's frame that holds the client (its top-level, a child of the root) is
// redirected automatically, so its picture lives in an offscreen pixmap even where other
// windows cover it; under a compositing manager it already is, and the redirect costs
// nothing more. The frame's pixmap is named and the client's rectangle read out of it: the
// title bar, the frame's border and the client's own X border are left out. A region of the
// window is a share of the frame instead, because that is the rectangle the window list
// reports and the user draws regions on. The pixmap goes
// stale whenever the frame or the client is resized or remapped; it is named again before the
// next read. Damage is watched on the client window itself (its inferiors included), with
// report level non-empty, so an unchanged window sends nothing and the capture thread sleeps.
#pragma once

#include "core/common/Result.h"
#include "platform/x11/capture/EventSelections.h"
#include "platform/x11/capture/PixelGeometry.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <memory>

namespace quillet {

class WindowSource {
public:
    // Starts watching `window`: notFound when it does not exist (any more), unavailable when
    // its pixels cannot be read (an input-only window, a depth other than 24 or 32).
    static Result<std::unique_ptr<WindowSource>> open(xcb_connection_t* connection,
                                                      xcb_window_t root, xcb_window_t window,
                                                      EventSelections& selections);

    WindowSource(const WindowSource&) = delete;
    WindowSource& operator=(const WindowSource&) = delete;
    // Gives back every X resource: the damage object, the named pixmap, the redirect and the
    // event selections.
    ~WindowSource();

    xcb_window_t window() const { return client; }
    xcb_damage_damage_t damage() const { return damageId; }
    bool isDestroyed() const { return destroyed; }
    // Mapped with every ancestor mapped: only then can its picture be read.
    bool isViewable() const { return viewable; }

    // Whether an event about `w` concerns this source (the client or its frame).
    bool concerns(xcb_window_t w) const { return w == client || w == topLevel; }

    // Structure events of the client or its frame. Each returns whether the picture may have
    // changed (so a new frame is due).
    bool configured(const xcb_configure_notify_event_t& event);
    bool mappedOrUnmapped();
    bool reparented();
    void destroyedNotify(xcb_window_t w);

    // A damage notification arrived: the picture changed since it was last read.
    void damaged() { damagePending = true; }

    struct Picture {
        xcb_pixmap_t pixmap = XCB_NONE;
        // The client's pixels inside `pixmap`.
        PixelRect client;
        // The whole window as the window server lists it (the frame with its decorations,
        // without its X border) inside `pixmap`; regions are fractions of this.
        PixelRect frame;
        int depth = 24;
    };
    // The pixmap to read, named again first when it went stale; notFound while the window
    // cannot be read (unmapped, minimised, gone). Clears pending damage first, so any drawing
    // after this call sends a new notification.
    Result<Picture> picture();
    // The pixmap's content is no longer what the window shows (a read failed on it).
    void markStale() { stale = true; }

private:
    WindowSource(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                 EventSelections& selections);
    Status attach();
    void detachTopLevel();
    void freePixmap();
    bool readViewable();
    Status name();

    xcb_connection_t* c;
    xcb_window_t rootWindow;
    xcb_window_t client;
    EventSelections& selections;
    xcb_window_t topLevel = XCB_NONE;
    xcb_damage_damage_t damageId = XCB_NONE;
    xcb_pixmap_t pixmap = XCB_NONE;
    Picture current;
    // The geometry the pixmap was named with (the frame's size and border, the client's place,
    // size and border in its parent), to tell a resize from a mere move.
    struct Shape {
        int x = 0, y = 0, width = 0, height = 0, border = 0;
        friend bool operator==(const Shape&, const Shape&) = default;
    };
    Shape frameShape;
    Shape clientShape;
    bool viewable = false;
    bool stale = true;
    bool damagePending = true;
    bool destroyed = false;
    bool topLevelDestroyed = false;
    bool redirected = false;
};

} // namespace quillet
