// Destruction notices for other clients' windows: a watch thread with its own X connection
// selects StructureNotify on each watched window and turns DestroyNotify into the
// subscribers' callbacks, which it hands to `post` to be run on the main thread. Selecting
// events on another client's window changes nothing for that client: each connection has its
// own selection.
#pragma once

#include "core/common/Result.h"
#include "platform/Subscription.h"
#include "platform/linux/WatchThread.h"
#include "platform/x11/XConnection.h"

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <string>

namespace quillet {

class X11AccessibilityEvents {
public:
    // Opens the connection and starts the thread; unavailable when no X server answers.
    static Result<std::unique_ptr<X11AccessibilityEvents>> start(const std::string& displayName,
                                                                 PostToMainThread post);
    X11AccessibilityEvents(const X11AccessibilityEvents&) = delete;
    X11AccessibilityEvents& operator=(const X11AccessibilityEvents&) = delete;
    ~X11AccessibilityEvents();

    // `onDestroyed` runs once, through `post`, when the window is destroyed, unless the
    // subscription is gone by then (destroy subscriptions on the main thread). notFound when
    // the window does not exist.
    Result<std::unique_ptr<Subscription>> watchDestruction(xcb_window_t window,
                                                           std::function<void()> onDestroyed);

private:
    struct State;
    X11AccessibilityEvents(std::shared_ptr<State> state, std::unique_ptr<WatchThread> thread);

    std::shared_ptr<State> state;
    std::unique_ptr<WatchThread> thread;
};

} // namespace quillet
