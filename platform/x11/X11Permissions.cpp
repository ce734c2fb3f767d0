/*
 * Answers the Permissions questions from the X11 availability report. Each granted check asks
 * whether the report has the needed services, and the gap lists turn the report's reasons for
 * missing services into permission gaps. The request methods only read the report again.
 */
#include "platform/x11/X11Permissions.h"

#include <algorithm>

namespace quillet {

namespace {

// Server access drops its detail. A Wayland session, a failed start and a service not in this
// version all become serviceFailed and keep the detail.
PermissionGap permissionGap(const AvailabilityGap& gap) {
    switch (gap.cause) {
    case GapCause::xExtension:
        return {MissingCapability::xExtension, gap.detail};
    case GapCause::windowManager:
        return {MissingCapability::windowManager, gap.detail};
    case GapCause::serverAccess:
        return {MissingCapability::serverAccess, ""};
    case GapCause::waylandSession:
    case GapCause::startFailed:
    case GapCause::notInThisVersion:
        break;
    }
    return {MissingCapability::serviceFailed, gap.detail};
}

} // namespace

// Services the report has are skipped, even if they carry gaps. Gaps marked limitsOnly are skipped
// too. Duplicates are found by equality, so one cause with the same detail given for both capture
// and the window list appears once, in order of first appearance.
std::vector<PermissionGap> permissionGaps(const AvailabilityReport& report,
                                          std::initializer_list<PlatformService> services) {
    std::vector<PermissionGap> gaps;
    for (const PlatformService service : services) {
        if (report.has(service))
            continue;
        for (const AvailabilityGap& gap : report.gapsOf(service)) {
            if (gap.limitsOnly)
                continue;
            PermissionGap converted = permissionGap(gap);
            if (std::ranges::find(gaps, converted) == gaps.end())
                gaps.push_back(std::move(converted));
        }
    }
    return gaps;
}

X11Permissions::X11Permissions(const X11Availability& availability) : availability(availability) {}

std::vector<PermissionGap> X11Permissions::screenCaptureGaps() const {
    return permissionGaps(availability.report(),
                          {PlatformService::capture, PlatformService::windowList});
}

std::vector<PermissionGap> X11Permissions::accessibilityGaps() const {
    return permissionGaps(availability.report(), {PlatformService::windowControl});
}

bool X11Permissions::screenCaptureGranted() const {
    const AvailabilityReport report = availability.report();
    return report.has(PlatformService::capture) && report.has(PlatformService::windowList);
}

bool X11Permissions::requestScreenCapture() {
    return screenCaptureGranted();
}

bool X11Permissions::accessibilityGranted() const {
    return availability.report().has(PlatformService::windowControl);
}

void X11Permissions::requestAccessibility() {}

bool X11Permissions::isWaylandSession() const {
    return availability.report().isWaylandSession();
}

} // namespace quillet
