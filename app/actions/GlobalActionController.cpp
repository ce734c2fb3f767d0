/*
 * Sends each global shortcut action to the registry, the pin controller, the arrangement or an
 * optional helper, and runs three toggles itself. temporaryHide needs a press (held true) before a
 * release (held false): the press records each mini window's visibility by registry key, and the
 * release reads that record and then empties it.
 */
#include "app/actions/GlobalActionController.h"

#include "app/arrangement/PanelArrangement.h"
#include "app/catalog/WindowPresentationLevels.h"
#include "app/cursorlocator/CursorLocator.h"
#include "app/miniwindow/MiniWindowPanel.h"
#include "app/pinning/PinController.h"
#include "app/preview/PreviewCoordinator.h"

#include <algorithm>

namespace quillet {

GlobalActionController::GlobalActionController(MiniWindowRegistry& registry, PinController& pins,
                                               PanelArrangement& arrangement,
                                               CursorLocator* cursorLocator,
                                               PreviewCoordinator* previews)
    : registry(registry), pins(pins), arrangement(arrangement), cursorLocator(cursorLocator),
      previews(previews) {}

void GlobalActionController::handle(GlobalShortcutAction action) {
    using Kind = GlobalShortcutAction::Kind;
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
        registry.closeAll();
        return;
    case Kind::arrangePanels:
        arrangement.arrangeAllPanels();
        return;
    case Kind::cyclePlacement:
        // This only writes the preference; panels move only through the observer that
        // observePlacementChanges installs.
        PanelArrangement::cyclePlacement();
        return;
    case Kind::locateCursor:
        // A missing locator is reported through the replaceable beep.
        if (cursorLocator)
            cursorLocator->show();
        else
            beep();
        return;
    case Kind::dismissPreviews:
        // Escape arrives here whenever it is pressed anywhere, so this says nothing: a line per
        // press would fill the log.
        if (previews)
            previews->dismissPreviews();
        return;
    case Kind::temporaryHide:
        temporaryHide(action.held);
        return;
    }
}

void GlobalActionController::togglePanels() {
    const auto all = registry.all();
    if (all.empty())
        return;
    // Decided once, before the loop. Of three windows with one hidden, all three are ordered
    // front; only when all three show are all three hidden.
    const bool anyHidden = std::ranges::any_of(
        all, [](const FloatingWindowController* c) { return !c->panel().isVisible(); });
    for (FloatingWindowController* controller : all) {
        if (anyHidden)
            WindowPresentationLevels::orderFront(controller->panel());
        else
            controller->hideMiniWindow();
    }
}

void GlobalActionController::temporaryHide(bool held) {
    if (held) {
        // Cleared so that a second press without a release records afresh.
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
        // Example: A, recorded hidden, is hidden again. B, recorded visible, and C, pinned during
        // the hold with no record, are ordered front.
        if (before != visibilityBeforeTemporaryHide.end() && !before->second)
            controller->hideMiniWindow();
        else
            WindowPresentationLevels::orderFront(controller->panel());
    }
    // The empty record is what makes isTemporarilyHiding false.
    visibilityBeforeTemporaryHide.clear();
}

void GlobalActionController::toggleCapture() {
    // Every current controller gets the new value, so windows whose capture state differed end up
    // alike.
    capturesPaused = !capturesPaused;
    for (FloatingWindowController* controller : registry.all())
        controller->setCapturePaused(capturesPaused);
}

} // namespace quillet
