#include "app/pinning/PinController.h"

#include "app/localization/L10n.h"
#include "app/miniwindow/FloatingWindowController.h"
#include "app/pinning/PinServices.h"
#include "app/registry/MiniWindowRegistry.h"
#include "app/shell/UnavailableFeature.h"
#include "platform/Platform.h"

#include <QStringList>

#include <cstdio>

namespace quillet {

PinController::PinController(PinServices& services, MiniWindowRegistry& registry, QObject* parent)
    : QObject(parent), services(services), registry(registry) {}

void PinController::pin(const WindowRecord& window) {
    FloatingWindowController* controller = registry.windowPin(window.id);
    if (!controller) {
        auto miniWindowServices = services.miniWindowServices();
        if (!miniWindowServices) {
            beep();
            return;
        }
        MiniWindowRegistry::ControllerPtr made(
            new FloatingWindowController(std::move(*miniWindowServices), window));
        made->place(registry.panelFrames());
        controller = &registry.addWindowPin(window.id, std::move(made));
    }
    controller->show();
    controller->applyFocusModeIfNeeded();
}

void PinController::pinWindow(WindowId windowID) {
    WindowCatalog* catalog = services.catalog();
    if (!catalog) {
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

void PinController::pinFrontmostWindow() {
    FrontmostWindowLocator* locator = services.frontmostLocator();
    if (!locator) {
        beep();
        return;
    }
    const auto id = locator->windowID();
    if (!id) {
        beep();
        return;
    }
    if (!services.screenCaptureGranted()) {
        showScreenCapturePermissionHelp();
        return;
    }
    pinWindow(*id);
}

void PinController::selectScreenRegion() {
    if (!services.screenCaptureGranted()) {
        showScreenCapturePermissionHelp();
        return;
    }
    reportUnavailableFeature("selecting a screen region");
    beep();
}

void PinController::pinRegion(const ScreenRegion& region) {
    auto miniWindowServices = services.miniWindowServices();
    if (!miniWindowServices) {
        beep();
        return;
    }
    MiniWindowRegistry::ControllerPtr made(
        new FloatingWindowController(std::move(*miniWindowServices), region));
    made->place(registry.panelFrames());
    FloatingWindowController& controller = registry.addRegionPin(std::move(made));
    controller.show();
    controller.applyFocusModeIfNeeded();
}

QString PinController::screenCaptureGapExplanation() const {
    const Permissions* permissions = services.platform().permissions.get();
    QStringList lines;
    if (permissions && permissions->isWaylandSession())
        lines << L10n::text(
            message("Wayland 原生窗口无法捕获：Quillet 只能看到 X11（XWayland）窗口。"));
    if (permissions) {
        for (const PermissionGap& gap : permissions->screenCaptureGaps()) {
            if (gap.capability == MissingCapability::xExtension && !gap.detail.empty())
                lines << L10n::text(
                    message("X 服务器未提供 %@ 扩展，无法捕获窗口画面。", gap.detail));
        }
    }
    if (lines.isEmpty())
        lines << L10n::text(message("X 服务器未提供捕获窗口画面所需的扩展（如 "
                                    "Composite），因此无法固定窗口。在 Wayland 会话中，只能捕获 "
                                    "X11（XWayland）窗口。"));
    lines.removeDuplicates();
    return lines.join(QLatin1Char('\n'));
}

void PinController::showScreenCapturePermissionHelp() {
    const AlertContent help{
        .message = L10n::text(message("Quillet 无法捕获窗口")),
        .informativeText = L10n::text(message("X 服务器未提供捕获窗口画面所需的扩展（如 "
                                              "Composite），因此无法固定窗口。在 Wayland "
                                              "会话中，只能捕获 X11（XWayland）窗口。")),
        .buttons = {L10n::text(message("查看详情")), L10n::text(message("稍后"))},
    };
    if (runAlert(help) != 0)
        return;
    // There are no privacy settings to open here: say what the X server is missing instead.
    runAlert(AlertContent{
        .message = L10n::text(message("Quillet 无法捕获窗口")),
        .informativeText = screenCaptureGapExplanation(),
        .buttons = {L10n::text(message("关闭"))},
    });
}

} // namespace quillet
