// The window list from the window manager's EWMH properties: _NET_CLIENT_LIST_STACKING
// (bottom to top, so reversed here to front to back) and each client's own properties, read
// by ClientWindowReader. Nothing is cached: every call asks the server again. Changes of the
// list are watched by an X11WindowListEvents on a connection of its own.
#pragma once

#include "platform/WindowServer.h"
#include "platform/x11/ClientWindowReader.h"
#include "platform/x11/X11WindowListEvents.h"
#include "platform/x11/XConnection.h"

#include <memory>

namespace quillet {

class X11WindowServer : public WindowServer {
public:
    // Without `listEvents`, observeWindowListChanges fails with unavailable.
    explicit X11WindowServer(std::shared_ptr<XConnection> connection,
                             std::unique_ptr<X11WindowListEvents> listEvents = {});

    Result<std::vector<WindowInfo>> windowList(WindowListScope scope) override;
    Result<std::optional<WindowInfo>> windowInfo(WindowId id) override;
    Result<std::vector<WindowRecord>> shareableWindows(bool onScreenOnly) override;
    Result<std::optional<WindowRecord>> shareableWindow(WindowId id) override;
    std::vector<std::optional<PixelImage>> windowIcons(std::span<const WindowId> ids,
                                                       int pixelSize) override;
    std::vector<std::optional<WindowIdentity>>
    windowIdentities(std::span<const WindowId> ids) override;
    Result<std::unique_ptr<Subscription>>
    observeWindowListChanges(std::function<void()> onChange) override;

private:
    // The windows front to back, and the current desktop.
    using Snapshot = ManagedWindows;
    Result<Snapshot> frontToBack();
    // The one managed window with this id; nothing when it is not (or no longer) managed.
    Result<std::optional<Snapshot>> single(WindowId id);

    ClientWindowReader reader;
    std::unique_ptr<X11WindowListEvents> listEvents;
};

} // namespace quillet
