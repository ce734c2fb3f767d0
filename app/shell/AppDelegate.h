// The application's spine: created once at start, it starts the subsystems in a fixed
// order, owns the status icon and its menu, owns every mini window (in the registry), runs
// the ways of pinning,
// dispatches the global actions and the menu's actions, and shuts everything down in order at
// exit. Main thread only.
#pragma once

#include "app/catalog/SerialWorker.h"
#include "app/miniwindow/FloatingWindowController.h"
#include "app/pinning/PinController.h"
#include "app/pinning/PinServices.h"
#include "app/registry/MiniWindowRegistry.h"
#include "app/shell/Alert.h"
#include "core/localization/LocalizedMessage.h"
#include "core/notifications/NotificationCenter.h"
#include "core/shortcuts/GlobalShortcutAction.h"
#include "platform/Identifiers.h"

#include <QImage>
#include <QMenu>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QSystemTrayIcon;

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
    void changePlacement(const QString& token);
    void cyclePlacement();

    // The status icon and its menu.
    void configureStatusItem();
    // Runs before every opening: starts reading the window list, or says why there is none.
    void menuNeedsUpdate();
    void renderInitialMenu(const LocalizedMessage& message);
    void renderWindowMenu(const std::vector<WindowRecord>& windows);
    void renderErrorMenu(const Error& error);
    void appendFooter();
    // `image` filled into the thumbnail size (overflow cut off) inside a rounded frame, at
    // `devicePixelRatio`; fill and frame colours from `palette`.
    static QImage menuThumbnailImage(const QImage& image, qreal devicePixelRatio,
                                     const QPalette& palette);
    bool isLoadingWindowList() const { return isLoadingWindows; }
    QMenu& statusMenu() { return menu; }
    QSystemTrayIcon& statusIcon() { return *statusItem; }

    void configureMainMenu();
    void applySavedAppearance();
    void observeLanguageChanges();

    // Edit and quit actions with the application's key equivalents; the application's own
    // windows add them so their shortcuts work while they have focus.
    const QList<QAction*>& mainMenuActions() const { return mainMenu; }

    const MiniWindowRegistry& miniWindows() const { return registry; }
    PinController& pinning() { return pins; }
    bool capturesArePaused() const { return capturesPaused; }
    bool isTemporarilyHiding() const { return !visibilityBeforeTemporaryHide.empty(); }

    // How the system beep is played; tests put their own in.
    std::function<void()> beep = playSystemBeep;

private:
    // What the status menu shows; kept so a language change can draw it again.
    using MenuContent = std::variant<LocalizedMessage, std::vector<WindowRecord>, Error>;

    void popUpStatusMenu();
    // Where the menu opens (or, when it is open already, moves to after growing), beside
    // the tray icon and inside its screen.
    QPoint statusMenuPosition() const;
    void renderCurrentMenu();
    // Empties the menu (and the submenus of the last rendering) for a new rendering.
    void beginMenu(MenuContent content);
    // Keeps an open menu beside the tray after its items changed.
    void finishMenu();
    // Application icons by process id, looked up once per rendering.
    using IconCache = std::map<ProcessId, std::optional<QImage>>;
    QAction* windowMenuItem(const WindowRecord& window, QMenu& owner, IconCache& icons);
    std::optional<QImage> applicationIcon(const WindowRecord& window, IconCache& icons);
    void updateStatusIcon();

    void temporaryHide(bool held);
    void togglePanels();
    void toggleCapture();
    // An action whose feature this version does not have yet.
    void reportUnavailable(const char* feature, bool audible);

    Platform& platform;
    QStringList arguments;
    std::unique_ptr<QSystemTrayIcon> statusItem;
    QMenu menu;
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
    std::optional<MenuContent> menuContent;
    // Submenus made by the last rendering; QMenu::clear() leaves them alive.
    std::vector<QPointer<QMenu>> renderedSubmenus;
    // A window list query for the menu is running.
    bool isLoadingWindows = false;
    bool launched = false;
    bool terminated = false;
};

} // namespace quillet
