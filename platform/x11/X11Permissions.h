// Whether capture and window control can work on this X server, read from the availability
// report. There is no consent model: capture is granted while the report has both capture
// (Composite, DAMAGE and XFIXES; MIT-SHM only speeds it up) and the window list (a window
// manager publishes it); window control is granted while an EWMH window manager honours the
// moves, raises and state changes it needs. A request changes nothing.
#pragma once

#include "platform/Permissions.h"
#include "platform/x11/X11Availability.h"

#include <initializer_list>
#include <vector>

namespace quillet {

class X11Permissions final : public Permissions {
public:
    // `availability` must outlive this object.
    explicit X11Permissions(const X11Availability& availability);

    bool screenCaptureGranted() const override;
    bool requestScreenCapture() override;
    bool accessibilityGranted() const override;
    void requestAccessibility() override;
    bool isWaylandSession() const override;
    std::vector<PermissionGap> screenCaptureGaps() const override;
    std::vector<PermissionGap> accessibilityGaps() const override;

private:
    const X11Availability& availability;
};

// Why the report takes `services` away, as permission gaps (each once); empty when it
// takes none of them away.
std::vector<PermissionGap> permissionGaps(const AvailabilityReport& report,
                                          std::initializer_list<PlatformService> services);

} // namespace quillet
