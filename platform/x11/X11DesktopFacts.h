// What the X11 backend finds out about the desktop it runs on, and the availability report
// those facts make: which X extensions capture needs, which EWMH hints the window list and
// window control need, and what each missing one takes away. No X calls here.
#pragma once

#include "core/availability/AvailabilityReport.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// Extensions capture cannot work without, by the names the server knows them by.
inline constexpr std::array<std::string_view, 3> captureExtensions = {"Composite", "DAMAGE",
                                                                      "XFIXES"};
// Capture reads images through shared memory when the server offers it, else (slower)
// through the connection.
inline constexpr std::string_view sharedMemoryExtension = "MIT-SHM";
// Without the stacking list the plain client list is enough (its order is the mapping order).
inline constexpr std::array<std::string_view, 1> windowListHints = {"_NET_CLIENT_LIST"};
inline constexpr std::array<std::string_view, 5> windowControlHints = {
    "_NET_ACTIVE_WINDOW", "_NET_MOVERESIZE_WINDOW", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
    "_NET_FRAME_EXTENTS"};

struct X11DesktopFacts {
    // False once the connection to the server is closed; nothing else is known then.
    bool connected = true;
    // Of captureExtensions and sharedMemoryExtension, those the server does not offer.
    std::vector<std::string> missingExtensions = {};
    // An EWMH window manager runs (its check window names itself).
    bool hasWindowManager = false;
    // Of windowListHints and windowControlHints, those the window manager does not announce.
    std::vector<std::string> missingHints = {};
    bool compositingManager = false;
    bool waylandSession = false;

    friend bool operator==(const X11DesktopFacts&, const X11DesktopFacts&) = default;
};

// The report of a platform that made the services `existing` on a desktop with `facts`;
// `startGaps` say why services that the desktop offers could not be made. A service that was
// not made and that no gap explains is one this version does not have.
AvailabilityReport x11AvailabilityReport(const X11DesktopFacts& facts,
                                         const std::vector<PlatformService>& existing,
                                         const std::vector<AvailabilityGap>& startGaps);

} // namespace quillet
