// The ways of pinning, and the two registries of mini windows.
#include "app/shell/AppDelegate.h"

#include "platform/Platform.h"

#include <QPointer>

#include <cstdio>
#include <string>

namespace quillet {

std::optional<MiniWindowServices> AppDelegate::miniWindowServices() {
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
        if (!reportedMissingServices)
            std::fprintf(stderr,
                         "quillet: windows cannot be pinned on this desktop (missing: %s)\n",
                         missing.c_str());
        reportedMissingServices = true;
        return std::nullopt;
    }
    if (!catalog) {
        catalog.emplace(*platform.windowServer, *platform.capture, lookups,
                        OwnApplicationIdentity{platform.workspace->ownProcessId(),
                                               WindowCatalog::ownBundleIdentifier});
        frontmostLocator.emplace(*platform.workspace, *platform.windowServer);
    }
    QPointer<AppDelegate> self(this);
    return MiniWindowServices{
        .windowServer = *platform.windowServer,
        .screens = *platform.screens,
        .capture = *platform.capture,
        .accessibility = *platform.accessibility,
        .workspace = *platform.workspace,
        .floatingPanels = platform.floatingPanels.get(),
        .lookups = lookups,
        .ownWindows = [self] { return self ? self->ownPanelWindows() : std::vector<WindowId>{}; },
    };
}

std::vector<FloatingWindowController*> AppDelegate::allPanels() const {
    std::vector<FloatingWindowController*> all;
    for (const auto& [id, controller] : panels)
        all.push_back(controller.get());
    for (const auto& [key, controller] : regionPanels)
        all.push_back(controller.get());
    return all;
}

std::vector<Rect> AppDelegate::allPanelFrames() const {
    std::vector<Rect> frames;
    for (const FloatingWindowController* controller : allPanels())
        frames.push_back(controller->panelFrame());
    return frames;
}

std::vector<WindowId> AppDelegate::ownPanelWindows() const {
    std::vector<WindowId> windows;
    for (const FloatingWindowController* controller : allPanels())
        windows.push_back(controller->panelWindowId());
    return windows;
}

bool AppDelegate::screenCaptureGranted() const {
    return platform.permissions && platform.permissions->screenCaptureGranted();
}

FloatingWindowController& AppDelegate::registerWindowPin(WindowId id, ControllerPtr controller) {
    controller->place(allPanelFrames());
    QPointer<AppDelegate> self(this);
    FloatingWindowController* raw = controller.get();
    // Only this controller's own entry goes: the id may be pinned again by then.
    controller->onClose = [self, id, raw] {
        if (!self)
            return;
        if (auto found = self->panels.find(id);
            found != self->panels.end() && found->second.get() == raw)
            self->panels.erase(found);
    };
    panels.emplace(id, std::move(controller));
    return *raw;
}

FloatingWindowController& AppDelegate::registerRegionPin(ControllerPtr controller) {
    controller->place(allPanelFrames());
    const QUuid key = QUuid::createUuid();
    QPointer<AppDelegate> self(this);
    controller->onClose = [self, key] {
        if (self)
            self->regionPanels.erase(key);
    };
    FloatingWindowController* raw = controller.get();
    regionPanels.emplace(key, std::move(controller));
    return *raw;
}

void AppDelegate::pin(const WindowRecord& window) {
    FloatingWindowController* controller = nullptr;
    if (auto found = panels.find(window.id); found != panels.end()) {
        controller = found->second.get();
    } else {
        auto services = miniWindowServices();
        if (!services) {
            beep();
            return;
        }
        controller = &registerWindowPin(
            window.id, ControllerPtr(new FloatingWindowController(std::move(*services), window)));
    }
    controller->show();
    controller->applyFocusModeIfNeeded();
}

void AppDelegate::pinWindow(WindowId windowID) {
    if (!miniWindowServices()) {
        beep();
        return;
    }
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
    FloatingWindowController& controller = registerRegionPin(
        ControllerPtr(new FloatingWindowController(std::move(*services), region)));
    controller.show();
    controller.applyFocusModeIfNeeded();
}

void AppDelegate::closeAllPanels() {
    std::vector<ControllerPtr> closing;
    for (auto& [id, controller] : panels)
        closing.push_back(std::move(controller));
    for (auto& [key, controller] : regionPanels)
        closing.push_back(std::move(controller));
    panels.clear();
    regionPanels.clear();
    // Their onClose finds nothing left to remove.
    for (const ControllerPtr& controller : closing)
        controller->close();
}

void AppDelegate::arrangeAllPanels() {
    std::vector<Rect> occupied;
    for (FloatingWindowController* controller : allPanels()) {
        controller->place(occupied);
        occupied.push_back(controller->panelFrame());
    }
}

} // namespace quillet
