// The global actions.
#include "app/shell/AppDelegate.h"

#include "app/catalog/WindowPresentationLevels.h"
#include "app/miniwindow/MiniWindowPanel.h"
#include "app/shell/UnavailableFeature.h"

#include <algorithm>

namespace quillet {

void AppDelegate::handleGlobalShortcut(GlobalShortcutAction action) {
    using Kind = GlobalShortcutAction::Kind;
    // Every kind returns at once. Locating the pointer and dismissing previews only report
    // themselves unavailable, and only the first of the two beeps.
    switch (action.kind) {
    case Kind::pinFrontmost:
        pins.pinFrontmostWindow();
        return;
    case Kind::pinRegion:
        pins.selectScreenRegion();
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
    reportUnavailableFeature(feature);
    if (audible)
        beep();
}

void AppDelegate::togglePanels() {
    const auto all = registry.all();
    if (all.empty())
        return;
    // One hidden mini window is enough to show them all; they are all hidden only when every one
    // is visible. For example, with three windows and one hidden, all three come to the front.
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
        // Each press starts a new snapshot, so visibility recorded by an earlier hold does not
        // carry into this one.
        visibilityBeforeTemporaryHide.clear();
        const auto entries = registry.entries();
        // Visibility is recorded for every entry before any is hidden; hiding first would record
        // them all as hidden.
        for (const auto& [key, controller] : entries)
            visibilityBeforeTemporaryHide[key] = controller->panel().isVisible();
        for (const auto& [key, controller] : entries)
            controller->hideMiniWindow();
        return;
    }
    // On release, a window that was hidden before the hold stays hidden and any other comes to the
    // front; the snapshot is then cleared.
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
    // One flag serves every window, so a toggle pauses or resumes all captures together, whatever
    // each one was doing before.
    capturesPaused = !capturesPaused;
    for (FloatingWindowController* controller : registry.all())
        controller->setCapturePaused(capturesPaused);
}

void AppDelegate::closeAllPanels() {
    registry.closeAll();
}

void AppDelegate::arrangeAllPanels() {
    // Windows are placed in registry order, each with the frames of all earlier ones as occupied,
    // so the first is placed against nothing.
    std::vector<Rect> occupied;
    for (FloatingWindowController* controller : registry.all()) {
        controller->place(occupied);
        occupied.push_back(controller->panelFrame());
    }
}

} // namespace quillet
