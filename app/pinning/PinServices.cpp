/*
 * Holds the platform, screens, lookup worker and own-window list, and builds the window catalog
 * and frontmost locator lazily, on the first call that finds all four required platform services.
 * Every accessor except the permission and explanation queries goes through canPin, so with a
 * service missing each returns nothing and nothing is built. Optional platform services are passed
 * on as possibly null pointers and do not stop pinning.
 */
#include "app/pinning/PinServices.h"

#include "core/availability/AvailabilityMessages.h"
#include "platform/Platform.h"

#include <utility>

namespace quillet {

PinServices::PinServices(Platform& platform, Screens& screens, SerialWorker& lookups,
                         CaptureSession::OwnWindows ownWindows)
    : desktop(platform), screens(screens), lookups(lookups), ownWindows(std::move(ownWindows)) {}

bool PinServices::canPin() {
    // A service the platform could not make is a gap of its availability report, which says
    // why at start.
    if (!desktop.windowServer || !desktop.capture || !desktop.accessibility || !desktop.workspace)
        return false;
    // Built once and then reused; the locator is made in the same step, so whenever windowCatalog
    // holds a value the locator does too, which catalog() and frontmostLocator() depend on.
    if (!windowCatalog) {
        windowCatalog.emplace(*desktop.windowServer, *desktop.capture, lookups,
                              OwnApplicationIdentity{desktop.workspace->ownProcessId(),
                                                     WindowCatalog::ownBundleIdentifier});
        locator.emplace(*desktop.workspace, *desktop.windowServer);
    }
    return true;
}

std::optional<MiniWindowServices> PinServices::miniWindowServices() {
    if (!canPin())
        return std::nullopt;
    return MiniWindowServices{
        .windowServer = *desktop.windowServer,
        .screens = screens,
        .capture = *desktop.capture,
        .accessibility = *desktop.accessibility,
        .workspace = *desktop.workspace,
        .floatingPanels = desktop.floatingPanels.get(),
        .lookups = lookups,
        .ownWindows = ownWindows,
        .eventPoster = desktop.eventPoster.get(),
        .motionPreference = desktop.motionPreference.get(),
        // Asked at each show: a compositing manager may start or stop at any time.
        .compositorRunning =
            [&platform = desktop] {
                // With no availability object, this counts as no compositing manager.
                return platform.availability && platform.availability->report().compositingManager;
            },
    };
}

WindowCatalog* PinServices::catalog() {
    return canPin() ? &*windowCatalog : nullptr;
}

FrontmostWindowLocator* PinServices::frontmostLocator() {
    return canPin() ? &*locator : nullptr;
}

bool PinServices::screenCaptureGranted() const {
    // With no permissions object, capture counts as not granted.
    return desktop.permissions && desktop.permissions->screenCaptureGranted();
}

std::vector<LocalizedMessage> PinServices::whyWindowsCannotBePinned() const {
    return explanations(desktop.availability->report(),
                        {PlatformService::capture, PlatformService::windowList});
}

} // namespace quillet
