// Whether capture and window control can work on this X server. There is no consent model:
// capture is granted when the server offers Composite, DAMAGE and XFIXES (MIT-SHM only
// speeds it up; plain image reads are the fallback) and a window manager publishes the
// window list; window control is granted when an EWMH window manager honours the moves,
// raises and state changes it needs. A request changes nothing.
#pragma once

#include "platform/Permissions.h"
#include "platform/x11/XConnection.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quillet {

// What the running window manager supports, asked again at most once a second (a window
// manager can be started or replaced while we run). Thread-safe.
class WindowManagerCheck {
public:
    explicit WindowManagerCheck(std::shared_ptr<XConnection> connection);

    // Why the window list cannot be read; empty when it can.
    std::vector<PermissionGap> windowListGaps();
    // Why windows cannot be moved, raised, minimised and watched; empty when they can.
    std::vector<PermissionGap> windowControlGaps();

private:
    struct Support {
        bool connected = false;
        bool hasWindowManager = false;
        std::vector<std::string> missingListAtoms;
        std::vector<std::string> missingControlAtoms;
    };
    Support current();
    Support query();

    std::shared_ptr<XConnection> connection;
    std::mutex mutex;
    std::optional<Support> cached;
    std::chrono::steady_clock::time_point cachedAt;
};

class X11Permissions final : public Permissions {
public:
    X11Permissions(std::shared_ptr<XConnection> connection, bool waylandSession);

    bool screenCaptureGranted() const override;
    bool requestScreenCapture() override;
    bool accessibilityGranted() const override;
    void requestAccessibility() override;
    bool isWaylandSession() const override;
    std::vector<PermissionGap> screenCaptureGaps() const override;
    std::vector<PermissionGap> accessibilityGaps() const override;

private:
    std::shared_ptr<XConnection> connection;
    // Extensions do not come and go while the server runs: looked up once.
    std::vector<PermissionGap> missingExtensions;
    bool waylandSession;
    mutable WindowManagerCheck windowManager;
};

} // namespace quillet
