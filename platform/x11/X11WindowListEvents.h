// Notices that the window list changed, for WindowServer::observeWindowListChanges. A
// connection of our own watches the root's client lists (_NET_CLIENT_LIST, and the stacking
// list for window managers that publish only that) and, on every listed window, the
// properties its identity is read from, so a window that maps under one title and takes its
// real one a moment later is noticed too. A restack changes no membership and is not reported.
//
// Events are read on the main thread (a socket notifier on the connection); the observers are
// called from the event loop, once however many changes arrived in one turn of it. Nothing is
// selected while nobody observes: the X server then sends this connection no events.
#pragma once

#include "core/common/Result.h"
#include "platform/Subscription.h"
#include "platform/x11/ClientWindowReader.h"
#include "platform/x11/ObserverList.h"
#include "platform/x11/XConnection.h"

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

class QSocketNotifier;

namespace quillet {

class X11WindowListEvents {
public:
    // Needs the Qt event loop (a QCoreApplication). Fails with unavailable when no X server
    // answers.
    static Result<std::unique_ptr<X11WindowListEvents>> create(const std::string& displayName);
    X11WindowListEvents(const X11WindowListEvents&) = delete;
    X11WindowListEvents& operator=(const X11WindowListEvents&) = delete;
    ~X11WindowListEvents();

    // Main thread.
    std::unique_ptr<Subscription> observe(std::function<void()> onChange);

private:
    explicit X11WindowListEvents(std::shared_ptr<XConnection> connection);
    // Starts following the list and its windows, or stops and forgets them.
    void listen(bool on);
    // Reads the list again and follows its windows' properties; true when its windows changed.
    bool rereadList();
    void processEvents();
    // Whether the event is a change observers hear of (or one that needs the list reread).
    bool isListChange(const xcb_generic_event_t& event) const;
    bool isIdentityChange(const xcb_generic_event_t& event) const;
    void select(xcb_window_t window, std::uint32_t mask);
    void scheduleDelivery();
    void deliver();

    std::shared_ptr<XConnection> connection;
    ClientWindowReader reader;
    xcb_atom_t clientList = XCB_ATOM_NONE;
    xcb_atom_t clientListStacking = XCB_ATOM_NONE;
    std::set<xcb_atom_t> identityProperties;
    std::set<xcb_window_t> listed;
    bool listening = false;
    bool deliveryPending = false;
    bool reportedLoss = false;
    ObserverList observers;
    std::unique_ptr<QSocketNotifier> notifier;
};

} // namespace quillet
