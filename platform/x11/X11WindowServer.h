// The window list from the window manager's EWMH properties: _NET_CLIENT_LIST_STACKING
// (bottom to top, so reversed here to front to back) and each client's own properties, read
// by ClientWindowReader. Nothing is cached: every call asks the server again.
#pragma once

#include "platform/WindowServer.h"
#include "platform/x11/ClientWindowReader.h"
#include "platform/x11/XConnection.h"

#include <memory>

namespace quillet {

class X11WindowServer : public WindowServer {
public:
    explicit X11WindowServer(std::shared_ptr<XConnection> connection);

    Result<std::vector<WindowInfo>> windowList(WindowListScope scope) override;
    Result<std::optional<WindowInfo>> windowInfo(WindowId id) override;
    Result<std::vector<WindowRecord>> shareableWindows(bool onScreenOnly) override;
    Result<std::optional<WindowRecord>> shareableWindow(WindowId id) override;
    std::vector<std::optional<PixelImage>> windowIcons(std::span<const WindowId> ids,
                                                       int pixelSize) override;

private:
    struct Snapshot {
        std::vector<ClientWindow> windows; // front to back
        std::optional<std::uint32_t> currentDesktop;
    };
    Result<Snapshot> frontToBack();
    // The one managed window with this id; nothing when it is not (or no longer) managed.
    Result<std::optional<Snapshot>> single(WindowId id);

    ClientWindowReader reader;
};

} // namespace quillet
