// The global actions, and the alert shown when capture is not possible.
#include "app/shell/AppDelegate.h"

#include "app/catalog/WindowPresentationLevels.h"
#include "app/localization/L10n.h"
#include "app/miniwindow/MiniWindowPanel.h"
#include "platform/Platform.h"

#include <QStringList>

#include <algorithm>

#include <cstdio>

namespace quillet {

void AppDelegate::handleGlobalShortcut(GlobalShortcutAction action) {
    using Kind = GlobalShortcutAction::Kind;
    switch (action.kind) {
    case Kind::pinFrontmost:
        pinFrontmostWindow();
        return;
    case Kind::pinRegion:
        selectScreenRegion();
        return;
    case Kind::togglePanels:
        togglePanels();
        return;
    case Kind::toggleCapture:
        toggleCapture();
        return;
    case Kind::closePanels:
        closeAllPanels();
        return;
    case Kind::arrangePanels:
        arrangeAllPanels();
        return;
    case Kind::cyclePlacement:
        cyclePlacement();
        return;
    case Kind::locateCursor:
        reportUnavailable("locating the pointer", true);
        return;
    case Kind::dismissPreviews:
        // There are no previews to dismiss yet; the key is often pressed for other reasons,
        // so no beep.
        reportUnavailable("dismissing previews", false);
        return;
    case Kind::temporaryHide:
        temporaryHide(action.held);
        return;
    }
}

void AppDelegate::reportUnavailable(const char* feature, bool audible) {
    std::fprintf(stderr, "quillet: %s is not available in this version\n", feature);
    if (audible)
        beep();
}

void AppDelegate::togglePanels() {
    const auto all = registry.all();
    if (all.empty())
        return;
    const bool anyHidden = std::ranges::any_of(
        all, [](const FloatingWindowController* c) { return !c->panel().isVisible(); });
    for (FloatingWindowController* controller : all) {
        if (anyHidden)
            WindowPresentationLevels::orderFront(controller->panel());
        else
            controller->hideMiniWindow();
    }
}

void AppDelegate::temporaryHide(bool held) {
    if (held) {
        visibilityBeforeTemporaryHide.clear();
        const auto entries = registry.entries();
        for (const auto& [key, controller] : entries)
            visibilityBeforeTemporaryHide[key] = controller->panel().isVisible();
        for (const auto& [key, controller] : entries)
            controller->hideMiniWindow();
        return;
    }
    for (const auto& [key, controller] : registry.entries()) {
        // A mini window pinned during the hold has no entry and is shown like a visible one.
        const auto before = visibilityBeforeTemporaryHide.find(key);
        if (before != visibilityBeforeTemporaryHide.end() && !before->second)
            controller->hideMiniWindow();
        else
            WindowPresentationLevels::orderFront(controller->panel());
    }
    visibilityBeforeTemporaryHide.clear();
}

void AppDelegate::toggleCapture() {
    capturesPaused = !capturesPaused;
    for (FloatingWindowController* controller : registry.all())
        controller->setCapturePaused(capturesPaused);
}

QString AppDelegate::screenCaptureGapExplanation() const {
    QStringList lines;
    if (platform.permissions && platform.permissions->isWaylandSession())
        lines << L10n::text(
            message("Wayland 原生窗口无法捕获：Quillet 只能看到 X11（XWayland）窗口。"));
    if (platform.permissions) {
        for (const PermissionGap& gap : platform.permissions->screenCaptureGaps()) {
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

void AppDelegate::showScreenCapturePermissionHelp() {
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
