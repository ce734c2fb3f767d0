#include "app/pinning/PinServices.h"

#include "platform/Platform.h"

#include <cstdio>
#include <string>
#include <utility>

namespace quillet {

PinServices::PinServices(Platform& platform, Screens& screens, SerialWorker& lookups,
                         CaptureSession::OwnWindows ownWindows)
    : desktop(platform), screens(screens), lookups(lookups), ownWindows(std::move(ownWindows)) {}

bool PinServices::canPin() {
    std::string missing;
    const std::pair<const char*, bool> needed[] = {
        {"window list", desktop.windowServer != nullptr},
        {"capture", desktop.capture != nullptr},
        {"window control", desktop.accessibility != nullptr},
        {"applications", desktop.workspace != nullptr},
    };
    for (const auto& [name, present] : needed)
        if (!present)
            missing += (missing.empty() ? "" : ", ") + std::string(name);
    if (!missing.empty()) {
        if (!reportedMissingServices)
            std::fprintf(stderr,
                         "quillet: windows cannot be pinned on this desktop (missing: %s)\n",
                         missing.c_str());
        reportedMissingServices = true;
        return false;
    }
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
    };
}

WindowCatalog* PinServices::catalog() {
    return canPin() ? &*windowCatalog : nullptr;
}

FrontmostWindowLocator* PinServices::frontmostLocator() {
    return canPin() ? &*locator : nullptr;
}

bool PinServices::screenCaptureGranted() const {
    return desktop.permissions && desktop.permissions->screenCaptureGranted();
}

} // namespace quillet
