// The ways of pinning.
#include "app/shell/AppDelegate.h"

#include "platform/Platform.h"

#include <QPointer>

#include <cstdio>
#include <string>

namespace quillet {

std::optional<MiniWindowServices> AppDelegate::miniWindowServices() {
    // Collects the names of every absent desktop service, joined by commas; for example, "capture,
    // applications" when both of those are absent.
    std::string missing;
    const std::pair<const char*, bool> needed[] = {
        {"window list", platform.windowServer != nullptr},
        {"capture", platform.capture != nullptr},
        {"window control", platform.accessibility != nullptr},
        {"applications", platform.workspace != nullptr},
    };
    for (const auto& [name, present] : needed)
        if (!present)
            missing += (missing.empty() ? "" : ", ") + std::string(name);
    if (!missing.empty()) {
        // The complaint is printed only once per delegate; later calls fail quietly.
        if (!reportedMissingServices)
            std::fprintf(stderr,
                         "quillet: windows cannot be pinned on this desktop (missing: %s)\n",
                         missing.c_str());
        reportedMissingServices = true;
        return std::nullopt;
    }
    // The catalog and the frontmost locator are made together on the first successful call and
    // kept, so later calls reuse them.
    if (!catalog) {
        catalog.emplace(*platform.windowServer, *platform.capture, lookups,
                        OwnApplicationIdentity{platform.workspace->ownProcessId(),
                                               WindowCatalog::ownBundleIdentifier});
        frontmostLocator.emplace(*platform.workspace, *platform.windowServer);
    }
    // The own-windows lookup holds a guarded pointer, so once the delegate is gone it yields an
    // empty list instead of reading the registry.
    QPointer<AppDelegate> self(this);
    return MiniWindowServices{
        .windowServer = *platform.windowServer,
        .screens = *platform.screens,
        .capture = *platform.capture,
        .accessibility = *platform.accessibility,
        .workspace = *platform.workspace,
        .floatingPanels = platform.floatingPanels.get(),
        .lookups = lookups,
        .ownWindows =
            [self] { return self ? self->registry.panelWindows() : std::vector<WindowId>{}; },
    };
}

bool AppDelegate::screenCaptureGranted() const {
    return platform.permissions && platform.permissions->screenCaptureGranted();
}

void AppDelegate::pin(const WindowRecord& window) {
    // A window that is already pinned reuses its controller and is only shown again. A new
    // controller is first placed clear of the existing panels' frames and then joins the registry.
    FloatingWindowController* controller = registry.windowPin(window.id);
    if (!controller) {
        auto services = miniWindowServices();
        if (!services) {
            beep();
            return;
        }
        MiniWindowRegistry::ControllerPtr made(
            new FloatingWindowController(std::move(*services), window));
        made->place(registry.panelFrames());
        controller = &registry.addWindowPin(window.id, std::move(made));
    }
    controller->show();
    controller->applyFocusModeIfNeeded();
}

void AppDelegate::pinWindow(WindowId windowID) {
    if (!miniWindowServices()) {
        beep();
        return;
    }
    // The lookup's answer arrives through the callback; a failed lookup prints its error and
    // beeps.
    catalog->window(windowID, this, [this](Result<std::optional<WindowRecord>> found) {
        if (!found) {
            std::fprintf(stderr, "quillet: the window could not be looked up: %s\n",
                         found.error().description.c_str());
            beep();
            return;
        }
        // The window closed in the meantime: nothing to pin, nothing to say.
        if (*found)
            pin(**found);
    });
}

void AppDelegate::pinFrontmostWindow() {
    if (!miniWindowServices()) {
        beep();
        return;
    }
    // The order of checks decides the answer: missing services or no frontmost window beep, and
    // only a found window without capture permission shows the permission help.
    const auto id = frontmostLocator->windowID();
    if (!id) {
        beep();
        return;
    }
    if (!screenCaptureGranted()) {
        showScreenCapturePermissionHelp();
        return;
    }
    pinWindow(*id);
}

void AppDelegate::selectScreenRegion() {
    // Without capture permission the help is shown; with it, region selection is still reported as
    // unavailable, with a beep.
    if (!screenCaptureGranted()) {
        showScreenCapturePermissionHelp();
        return;
    }
    reportUnavailable("selecting a screen region", true);
}

void AppDelegate::pinRegion(const ScreenRegion& region) {
    auto services = miniWindowServices();
    if (!services) {
        beep();
        return;
    }
    // Region pins are never reused: each call adds a new controller, placed clear of the current
    // panel frames.
    MiniWindowRegistry::ControllerPtr made(
        new FloatingWindowController(std::move(*services), region));
    made->place(registry.panelFrames());
    FloatingWindowController& controller = registry.addRegionPin(std::move(made));
    controller.show();
    controller.applyFocusModeIfNeeded();
}

void AppDelegate::closeAllPanels() {
    registry.closeAll();
}

void AppDelegate::arrangeAllPanels() {
    // Windows are placed in registry order, each with the frames of all earlier ones as occupied.
    std::vector<Rect> occupied;
    for (FloatingWindowController* controller : registry.all()) {
        controller->place(occupied);
        occupied.push_back(controller->panelFrame());
    }
}

} // namespace quillet
