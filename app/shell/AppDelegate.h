// The application's spine, created once at start: it creates the controllers, connects them,
// and runs the launch and shutdown sequences in their fixed order. It keeps no feature state:
// each feature lives in its own controller, and a feature still to come plugs in here as one
// more member, created and connected in the constructor and started or stopped in the
// sequences. Main thread only.
#pragma once

#include "app/actions/GlobalActionController.h"
#include "app/arrangement/PanelArrangement.h"
#include "app/catalog/SerialWorker.h"
#include "app/cursorlocator/CursorLocator.h"
#include "app/hovertrigger/HoverTriggerController.h"
#include "app/onboarding/OnboardingWindowController.h"
#include "app/pinmemory/PinMemoryController.h"
#include "app/pinning/PinController.h"
#include "app/pinning/PinServices.h"
#include "app/preview/PreviewCoordinator.h"
#include "app/regionselection/RegionSelectionController.h"
#include "app/registry/MiniWindowRegistry.h"
#include "app/settings/SettingsTab.h"
#include "app/shell/MainMenu.h"
#include "app/shortcuts/GlobalShortcutController.h"
#include "app/statusmenu/StatusMenuController.h"
#include "app/update/UpdateController.h"
#include "core/notifications/NotificationCenter.h"
#include "core/shortcuts/GlobalShortcutAction.h"
#include "platform/Identifiers.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace quillet {

struct Platform;

class SettingsWindowController;

class AppDelegate : public QObject {
    Q_OBJECT

public:
    // `updateSettings`: the running build's unless a test gives its own.
    AppDelegate(Platform& platform, QStringList arguments,
                UpdateServiceSettings updateSettings = UpdateServiceSettings::current(),
                QObject* parent = nullptr);
    ~AppDelegate() override;

    // The launch sequence; runs once, from the event loop.
    void applicationDidFinishLaunching();
    // The shutdown sequence; runs once, when the event loop is about to end.
    void applicationWillTerminate();

    // What the command line asks for.
    void handleGlobalShortcut(GlobalShortcutAction action) { globalActions.handle(action); }
    void pinWindow(WindowId windowID, PinController::Completion done = {}) {
        pins.pinWindow(windowID, std::move(done));
    }
    void pinFrontmostWindow(PinController::Completion done = {}) {
        pins.pinFrontmostWindow(std::move(done));
    }
    ShortcutStatus shortcutStatus(ShortcutCommand command) const {
        return globalShortcut.status(command);
    }

    // Opens the settings window on `tab` (made on first use), or brings the open one to the
    // front on that tab.
    void showSettings(SettingsTab tab = SettingsTab::general);
    // The settings window once it has been made; none before.
    SettingsWindowController* settingsWindow() const { return settings.get(); }

    // The pin button's switch changed: starts or stops the button. The command line reaches it
    // through the setting's change notification; a switch in a window calls it directly.
    void onHoverSettingChanged(bool enabled);

    // The guide, from its first page: the launch of a new user, `quillet onboarding` and the
    // settings window's guide row.
    void showOnboarding() { onboarding().show(0); }
    // Made on first use.
    OnboardingWindowController& onboarding();
    // The guide's figures for `quillet stats`, while it is on screen.
    std::optional<GuideStatistics> guideStatistics() const;

    // Leaves the event loop, which runs the shutdown sequence.
    static void quitApp();

    // The remembered pins, for `quillet pins`; none on a platform that keeps no state.
    PinMemoryController* pinMemory() const { return pinMemoryController.get(); }

    // The open mini windows, for `quillet stats`.
    const MiniWindowRegistry& miniWindows() const { return registry; }
    StatusMenuController& statusMenu() { return statusMenuController; }
    // The update check, for `quillet check-updates`: checkForUpdates(completion) runs a
    // manual check and reports what it found.
    UpdateController& updateChecks() { return updates; }
    const MainMenu& mainMenu() const { return applicationMenu; }
    // The windows that float over everything; none on a desktop without overlay windows, and
    // no pin button before the launch.
    HoverTriggerController* hoverTrigger() const { return pinButton.get(); }
    RegionSelectionController* regionSelection() const { return regionSelectionController.get(); }
    CursorLocator* cursorLocator() const { return cursorLocatorController.get(); }
    // One preview at a time across the mini windows.
    const PreviewCoordinator& previewCoordinator() const { return previews; }

private:
    void observeLanguageChanges();
    void observeHoverSetting();

    Platform& platform;
    QStringList arguments;
    // Window lookups of every controller run on this worker.
    SerialWorker lookups;
    PinServices services;
    // After the lookup worker, so the mini windows close before it goes.
    MiniWindowRegistry registry;
    PreviewCoordinator previews;
    // Before the pin controller that runs it.
    std::unique_ptr<RegionSelectionController> regionSelectionController;
    std::unique_ptr<CursorLocator> cursorLocatorController;
    PinController pins;
    // After the registry and the lookup worker it uses, so it goes before them.
    std::unique_ptr<PinMemoryController> pinMemoryController;
    PanelArrangement arrangement;
    GlobalActionController globalActions;
    std::unique_ptr<HoverTriggerController> pinButton;
    // After the actions it hands its shortcuts to, so it goes first.
    GlobalShortcutController globalShortcut;
    std::unique_ptr<OnboardingWindowController> onboardingController;
    // Before the status menu, which reads its coordinator.
    UpdateController updates;
    StatusMenuController statusMenuController;
    MainMenu applicationMenu;
    // Made on first use; after the update controller and the shortcuts it reads.
    std::unique_ptr<SettingsWindowController> settings;
    NotificationCenter::Observation languageObserver;
    NotificationCenter::Observation hoverSettingObserver;
    UpdateCoordinator::ObserverToken updateObserver = 0;
    bool launched = false;
    bool terminated = false;
};

} // namespace quillet
