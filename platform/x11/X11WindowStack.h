// WindowStack on X11: the root's children as the server stacks them (QueryTree), each managed
// frame stood in for by the client inside it, override-redirect windows as themselves. The
// compositing manager's overlay window is never among the root's children, so it needs no
// special case.
//
// One call: the root's children and the client list, then the climb from each client to its
// frame (one round trip per level of reparenting, usually one or two), then every window's
// attributes and geometry, then the facts of the windows that show.
#pragma once

#include "platform/WindowStack.h"
#include "platform/x11/ClientWindowReader.h"
#include "platform/x11/XConnection.h"

#include <xcb/xcb.h>

#include <map>
#include <memory>
#include <span>

namespace quillet {

class X11WindowStack final : public WindowStack {
public:
    explicit X11WindowStack(std::shared_ptr<XConnection> connection);

    Result<std::vector<StackedWindow>> frontToBack() override;

private:
    // For each root child that holds one of `clients`, that client.
    std::map<xcb_window_t, xcb_window_t> clientsByTopLevel(std::span<const std::uint32_t> clients);

    std::shared_ptr<XConnection> connection;
    ClientWindowReader reader;
};

} // namespace quillet
