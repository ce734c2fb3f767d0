// The global actions that shortcuts and the command line send. Each runs over every mini
// window, window pins first, or hands on to the controller of its feature. It keeps the state of
// two of them: whether capture is paused for all mini windows, and how each was shown when a
// temporary hide began. Main thread only.
#pragma once

#include "app/registry/MiniWindowRegistry.h"
#include "app/shell/Alert.h"
#include "core/shortcuts/GlobalShortcutAction.h"

#include <functional>
#include <map>

namespace quillet {

class CursorLocator;
class PanelArrangement;
class PinController;
class PreviewCoordinator;

class GlobalActionController {
public:
    // Without `cursorLocator` (a desktop without the overlay windows) locating the pointer
    // beeps; without `previews` dismissing them does nothing.
    GlobalActionController(MiniWindowRegistry& registry, PinController& pins,
                           PanelArrangement& arrangement, CursorLocator* cursorLocator = nullptr,
                           PreviewCoordinator* previews = nullptr);

    void handle(GlobalShortcutAction action);

    bool capturesArePaused() const { return capturesPaused; }
    bool isTemporarilyHiding() const { return !visibilityBeforeTemporaryHide.empty(); }

    // How the system beep is played; tests put their own in.
    std::function<void()> beep = playSystemBeep;

private:
    // Shows every mini window when one is hidden, else hides them all.
    void togglePanels();
    // Hides every mini window while the key is held; on release shows again those that were
    // showing before, and those pinned meanwhile.
    void temporaryHide(bool held);
    // The flag flips even with no mini windows; one pinned while paused captures anyway
    // until the next toggle.
    void toggleCapture();

    MiniWindowRegistry& registry;
    PinController& pins;
    PanelArrangement& arrangement;
    CursorLocator* cursorLocator;
    PreviewCoordinator* previews;
    bool capturesPaused = false;
    std::map<MiniWindowRegistry::Key, bool> visibilityBeforeTemporaryHide;
};

} // namespace quillet
