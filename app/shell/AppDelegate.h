// The application's spine: created once at start, it starts the subsystems in a fixed
// order, owns the status menu, owns every mini window (in the registry), runs the ways of
// pinning, dispatches the global actions and the menu's actions, and shuts everything down in
// order at exit. Main thread only.
#pragma once

#include "app/actions/GlobalActionController.h"
#include "app/arrangement/PanelArrangement.h"
#include "app/catalog/SerialWorker.h"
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

    // A global action from the command line.
    void handleGlobalShortcut(GlobalShortcutAction action) { globalActions.handle(action); }

    void quitApp();

    void configureMainMenu();
    void applySavedAppearance();
    void observeLanguageChanges();

    // Edit and quit actions with the application's key equivalents; the application's own
    // windows add them so their shortcuts work while they have focus.
    const QList<QAction*>& mainMenuActions() const { return mainMenu; }

    const MiniWindowRegistry& miniWindows() const { return registry; }
    PinController& pinning() { return pins; }
    StatusMenuController& statusMenu() { return statusMenuController; }

private:

    Platform& platform;
    QStringList arguments;
    QList<QAction*> mainMenu;
    NotificationCenter::Observation languageObserver;
    // Window lookups run on this worker.
    SerialWorker lookups;
    PinServices services;
    // After the lookup worker, so the mini windows close before it goes.
    MiniWindowRegistry registry;
    PinController pins;
    PanelArrangement arrangement;
    GlobalActionController globalActions;
    StatusMenuController statusMenuController;
    bool launched = false;
    bool terminated = false;
};

} // namespace quillet
