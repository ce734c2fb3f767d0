// Reads the window manager's view of the desktop over one XConnection: the managed windows in
// stacking order, the current desktop, and the facts of each window (ClientWindow). All
// requests of one call are sent before the first reply is awaited, so a call costs one or two
// round trips however many windows there are.
//
// Thread-safe: it keeps nothing between calls but the connection and a few constants.
#pragma once

#include "core/common/Result.h"
#include "platform/x11/ClientWindow.h"
#include "platform/x11/XConnection.h"

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace quillet {

struct DesktopState {
    // Managed client windows, bottom to top.
    std::vector<xcb_window_t> stacking;
    std::optional<std::uint32_t> currentDesktop;
};

struct ManagedWindows {
    std::vector<ClientWindow> windows; // front to back
    std::optional<std::uint32_t> currentDesktop;
};

class ClientWindowReader {
public:
    explicit ClientWindowReader(std::shared_ptr<XConnection> connection);

    // Fails with unavailable when the connection is gone or no window manager publishes a
    // client list.
    Result<DesktopState> desktopState();
    // The managed windows read in full, front first; with `of`, only those whose _NET_WM_PID
    // names that process (the others cost one small request each). Fails as desktopState().
    Result<ManagedWindows> managedWindows(std::optional<ProcessId> of = std::nullopt);
    // The desktop state and one window's facts (nothing when it no longer exists), in one
    // round trip.
    Result<std::pair<DesktopState, std::optional<ClientWindow>>>
    readWithDesktopState(xcb_window_t window);
    // The facts of each window, in the order given; windows that no longer exist are left out.
    std::vector<ClientWindow> read(std::span<const xcb_window_t> windows);
    // The windows whose _NET_WM_PID names `pid`, in the order given. One small request per
    // window: a search for one process's windows reads only those in full.
    std::vector<xcb_window_t> naming(std::span<const xcb_window_t> windows, ProcessId pid);
    // Hands each window's _NET_WM_ICON data (width, height, pixels, repeated) to `take`, in the
    // order given; empty for a window that has none or no longer exists. The requests go out
    // a batch of windows at a time, each batch answered in one round trip, so that no more
    // than a batch of large icons waits in memory.
    using IconTaker = std::function<void(std::size_t index, std::span<const std::uint32_t> data)>;
    void forEachIcon(std::span<const xcb_window_t> windows, const IconTaker& take);

private:
    struct DesktopRequests;
    DesktopRequests sendDesktopState();
    Result<DesktopState> receiveDesktopState(DesktopRequests& requests);
    struct Requests;
    Requests send(xcb_window_t window);
    std::optional<ClientWindow> receive(xcb_window_t window, Requests& requests);
    // The first type of the list that we know; nothing when it names none of them.
    std::optional<WindowKind> declaredKind(std::span<const std::uint32_t> types);

    std::shared_ptr<XConnection> connection;
    std::string hostName;
};

} // namespace quillet
