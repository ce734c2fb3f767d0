// The application's spine: created once at start, it starts the subsystems in a fixed
// order, owns the status icon and its menu, dispatches the menu's actions and shuts
// everything down in order at exit. Main thread only.
#pragma once

#include "core/localization/LocalizedMessage.h"
#include "core/notifications/NotificationCenter.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>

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

    // Menu actions.
    void quitApp();
    void changePlacement(const QString& token);
    void cyclePlacement();

    // The status icon and its menu.
    void configureStatusItem();
    void renderInitialMenu(const LocalizedMessage& message);
    void appendFooter();
    QMenu& statusMenu() { return menu; }
    QSystemTrayIcon& statusIcon() { return *statusItem; }

    void configureMainMenu();
    void applySavedAppearance();
    void observeLanguageChanges();

    // Edit and quit actions with the application's key equivalents; the application's own
    // windows add them so their shortcuts work while they have focus.
    const QList<QAction*>& mainMenuActions() const { return mainMenu; }

private:
    void popUpStatusMenu();
    void renderCurrentMenu();
    void updateStatusIcon();

    Platform& platform;
    QStringList arguments;
    std::unique_ptr<QSystemTrayIcon> statusItem;
    QMenu menu;
    QList<QAction*> mainMenu;
    std::optional<NotificationCenter::Token> languageObserver;
    // What the menu shows while no window list is on it, so a language change can draw it
    // again in the new language.
    std::optional<LocalizedMessage> initialMenuMessage;
    bool launched = false;
    bool terminated = false;
};

} // namespace quillet
