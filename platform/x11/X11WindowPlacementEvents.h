// Where other clients' windows are on the desktops: a watch thread with its own X connection
// selects PropertyChange on each watched window (_NET_WM_STATE for hidden and sticky, ICCCM
// WM_STATE for Iconic, _NET_WM_DESKTOP) and on the root (_NET_CURRENT_DESKTOP), reads the
// window's placement again when one of them changes, and hands each change to `post` to be
// run on the main thread. Events alone drive it: nothing is polled. Selecting events on
// another client's window changes nothing for that client (each connection has its own
// selection). Minimised is _NET_WM_STATE_HIDDEN; WM_STATE Iconic is passed on as it is, since
// openbox also sets it on the windows of other desktops.
#pragma once

#include "core/common/Result.h"
#include "core/sourcetracking/SourceWindowState.h"
#include "platform/Accessibility.h"
#include "platform/linux/WatchThread.h"
#include "platform/x11/XConnection.h"

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <string>

namespace quillet {

class X11WindowPlacementEvents {
public:
    // Opens the connection, listens on the root and starts the thread; unavailable when no X
    // server answers.
    static Result<std::unique_ptr<X11WindowPlacementEvents>> start(const std::string& displayName,
                                                                   PostToMainThread post);
    X11WindowPlacementEvents(const X11WindowPlacementEvents&) = delete;
    X11WindowPlacementEvents& operator=(const X11WindowPlacementEvents&) = delete;
    ~X11WindowPlacementEvents();

    // The window's placement now, and `onChange` through `post` after each change, until the
    // subscription is gone (destroy it on the main thread). notFound when the window does not
    // exist.
    Result<DesktopPlacementWatch>
    watch(xcb_window_t window, std::function<void(const WindowDesktopPlacement&)> onChange);

private:
    struct State;
    X11WindowPlacementEvents(std::shared_ptr<State> state, std::unique_ptr<WatchThread> thread);

    std::shared_ptr<State> state;
    std::unique_ptr<WatchThread> thread;
};

} // namespace quillet
