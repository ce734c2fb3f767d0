// The application's spine: created once at start, it starts the subsystems in a fixed
// order, owns the status menu, owns every mini window (in the registry), runs the ways of
// pinning, dispatches the global actions and the menu's actions, and shuts everything down in
// order at exit. Main thread only.
#pragma once

#include "app/catalog/SerialWorker.h"
#include "app/miniwindow/FloatingWindowController.h"
#include "app/pinning/PinController.h"
#include "app/pinning/PinServices.h"
#include "app/registry/MiniWindowRegistry.h"
#include "app/shell/Alert.h"
#include "app/statusmenu/StatusMenuController.h"
#include "core/localization/LocalizedMessage.h"
#include "core/notifications/NotificationCenter.h"
#include "core/shortcuts/GlobalShortcutAction.h"
#include "platform/Identifiers.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quillet {

struct Platform;

class AppDelegate : public QObject {
    Q_OBJECT

public:
    AppDelegate(Platform& platform, QStringList arguments, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The launch sequence; runs once, from the event loop.
    void applicationDidFinishLaunching();
    // The shutdown sequence; runs once, when the event loop is about to end.
    void applicationWillTerminate();

    // Pins a window named on the command line.
    void pinWindow(WindowId windowID) { pins.pinWindow(windowID); }

    void handleGlobalShortcut(GlobalShortcutAction action);
    void closeAllPanels();
    // Places every mini window in turn, each avoiding the ones placed before it.
    void arrangeAllPanels();

    // Menu actions.
    void quitApp();
    // One of the four direction tokens; anything else is refused.
    void changePlacement(const std::string& token);
    void cyclePlacement();

    void configureMainMenu();
    void applySavedAppearance();
    void observeLanguageChanges();

    // Edit and quit actions with the application's key equivalents; the application's own
    // windows add them so their shortcuts work while they have focus.
    const QList<QAction*>& mainMenuActions() const { return mainMenu; }

    const MiniWindowRegistry& miniWindows() const { return registry; }
    PinController& pinning() { return pins; }
    StatusMenuController& statusMenu() { return statusMenuController; }
    bool capturesArePaused() const { return capturesPaused; }
    bool isTemporarilyHiding() const { return !visibilityBeforeTemporaryHide.empty(); }

    // How the system beep is played; tests put their own in.
    std::function<void()> beep = playSystemBeep;

private:
    void temporaryHide(bool held);
    void togglePanels();
    void toggleCapture();
    // An action whose feature this version does not have yet.
    void reportUnavailable(const char* feature, bool audible);

    Platform& platform;
    QStringList arguments;
    QList<QAction*> mainMenu;
    bool capturesPaused = false;
    // Whether each mini window was visible when a temporary hide began.
    std::map<MiniWindowRegistry::Key, bool> visibilityBeforeTemporaryHide;
    NotificationCenter::Observation languageObserver;
    NotificationCenter::Observation placementObserver;
    // Window lookups run on this worker.
    SerialWorker lookups;
    PinServices services;
    // After the lookup worker, so the mini windows close before it goes.
    MiniWindowRegistry registry;
    PinController pins;
    StatusMenuController statusMenuController;
    bool launched = false;
    bool terminated = false;
};

} // namespace quillet
