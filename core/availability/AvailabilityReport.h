// What the platform can do on this desktop and why it cannot do the rest. The platform
// computes it at start and again whenever the desktop changes (a window manager or a
// compositing manager starts or stops, the X server goes away); every text about missing
// capabilities is made from it (AvailabilityMessages.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quillet {

// The services of the platform, one for each member of the Platform that can be missing.
enum class PlatformService : std::uint8_t {
    windowList,
    screens,
    capture,
    windowControl,
    applications,
    hotKeys,
    keyMonitor,
    eventPoster,
    loginItems,
    network,
    analytics,
    floatingPanels,
    motionPreference,
    // The stacking order and the windows over everything (pin button, region selection,
    // pointer ring).
    overlays,
};

inline constexpr std::array allPlatformServices = {
    PlatformService::windowList,       PlatformService::screens,
    PlatformService::capture,          PlatformService::windowControl,
    PlatformService::applications,     PlatformService::hotKeys,
    PlatformService::keyMonitor,       PlatformService::eventPoster,
    PlatformService::loginItems,       PlatformService::network,
    PlatformService::analytics,        PlatformService::floatingPanels,
    PlatformService::motionPreference, PlatformService::overlays,
};

// Why a service is missing or limited.
enum class GapCause : std::uint8_t {
    // The X server does not offer an extension; the detail names it ("Composite").
    xExtension,
    // No EWMH window manager runs (empty detail), or the one that runs does not support a
    // hint the service needs (the detail names it, "_NET_MOVERESIZE_WINDOW").
    windowManager,
    // The connection to the X server is closed.
    serverAccess,
    // A Wayland session: only X11 (XWayland) windows can be seen, captured and moved.
    waylandSession,
    // The service could not be started; the detail says why.
    startFailed,
    // This version has no such service on this platform yet.
    notInThisVersion,
};

struct AvailabilityGap {
    GapCause cause = GapCause::notInThisVersion;
    std::string detail = {};
    // The services it takes away, or restricts when `limitsOnly`.
    std::vector<PlatformService> services = {};
    // The services still work, within limits (a Wayland session; capture without MIT-SHM).
    bool limitsOnly = false;

    friend bool operator==(const AvailabilityGap&, const AvailabilityGap&) = default;
};

struct AvailabilityReport {
    // The services that work, in the order of PlatformService.
    std::vector<PlatformService> services;
    // In the order they were found; each cause and detail once, naming every service it
    // concerns.
    std::vector<AvailabilityGap> gaps;
    // A compositing manager runs (a _NET_WM_CM_S<n> selection has an owner): window opacity,
    // fades and see-through overlays show as drawn only then.
    bool compositingManager = false;

    // `existing` are the services the platform has made; a service works when it exists and
    // no gap takes it away.
    static AvailabilityReport of(const std::vector<PlatformService>& existing,
                                 std::vector<AvailabilityGap> gaps, bool compositingManager);

    bool has(PlatformService service) const;
    // The gaps that take `service` away or limit it, in report order.
    std::vector<AvailabilityGap> gapsOf(PlatformService service) const;
    bool isWaylandSession() const;

    friend bool operator==(const AvailabilityReport&, const AvailabilityReport&) = default;
};

} // namespace quillet
