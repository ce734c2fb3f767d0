// The one settings window: a sidebar of eight tabs and a scrolling page of rows, each row
// editing one setting through the preference writers (so every value is clamped where it is
// written) or running one command. The page is built from the preferences whenever it is
// shown, and again when the language changes or a setting changes elsewhere (the tray menu,
// `quillet defaults write`), so an open window shows the values in effect. A change the
// window makes itself does not rebuild the page, except where the page shows the change
// (preview size, button colour, appearance), and nothing is rebuilt while a slider is dragged
// or a shortcut recorded: that waits until the drag or the recording ends.
//
// Main thread only. The services must outlive the controller.
#pragma once

#include "app/settings/SettingsTab.h"
#include "app/shell/Alert.h"
#include "core/notifications/NotificationCenter.h"
#include "core/shortcuts/ShortcutCommand.h"
#include "core/shortcuts/ShortcutStatus.h"
#include "core/updates/UpdateCoordinator.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QScrollArea;
class QToolButton;
class QWidget;

namespace quillet {

class Availability;
class LoginItems;
class Permissions;
class PermissionModel;
class SettingsPage;
class SettingsSlider;
class UpdateController;
class Workspace;

struct SettingsServices {
    LoginItems* loginItems = nullptr;
    Permissions* permissions = nullptr;
    Availability* availability = nullptr;
    // Opens the feedback address.
    Workspace* workspace = nullptr;
    // The About tab's check and status line; none leaves both out.
    UpdateController* updates = nullptr;
    // Whether each global shortcut works now; none shows every one as set.
    std::function<ShortcutStatus(ShortcutCommand)> shortcutStatus{};
    // The application's key equivalents (quit, edit), added to the window; asked again after
    // a language change, which makes them anew.
    std::function<QList<QAction*>()> keyEquivalents{};
    // The failure alert of the login switch; a modal message box when none is given.
    AlertRunner alert{};
    // The feedback row's address; a build setting.
    std::string supportEmail{};
};

class SettingsWindowController final : public QObject {
    Q_OBJECT
public:
    static constexpr int contentWidth = 960;
    static constexpr int contentHeight = 760;
    static constexpr int minimumWidth = 800;
    static constexpr int minimumHeight = 590;

    // `onHoverSettingChanged`: after the pin-button switch wrote its value. `onShowOnboarding`:
    // the guide row's button (disabled when there is none).
    SettingsWindowController(SettingsServices services,
                             std::function<void(bool)> onHoverSettingChanged,
                             std::function<void()> onShowOnboarding,
                             NotificationCenter& center = NotificationCenter::defaultCenter(),
                             QObject* parent = nullptr);
    ~SettingsWindowController() override;

    // Selects and renders `tab`, then shows the window in front and active, sized for the
    // screen under the pointer. A window already open is raised, never doubled.
    void show(SettingsTab tab = SettingsTab::general);
    // The tab buttons' action: the tab at `position`; any other number is ignored.
    void selectTab(int position);
    SettingsTab selectedTab() const { return selected; }
    // Rebuilds the selected tab's page from the current settings.
    void renderSelectedTab();
    // How many times a page was built; tests watch it.
    int renderCount() const { return renders; }

    QWidget& window();

private:
    class Frame;

    void buildWindow();
    void retitle();
    void applyStandardFrame();
    void preferencesChanged();
    void renderSoon();
    bool isBusy() const;
    // Runs a write of the window's own, which no rebuild follows.
    void write(const std::function<void()>& change);

    void renderGeneral(SettingsPage& page);
    void renderPersonalization(SettingsPage& page);
    void renderShortcuts(SettingsPage& page);
    void renderScreen(SettingsPage& page);
    void renderTheme(SettingsPage& page);
    void renderLanguage(SettingsPage& page);
    void renderPermissions(SettingsPage& page);
    void renderAbout(SettingsPage& page);
    // The permission rows the guide shows too; made when the permissions tab first shows.
    PermissionModel& permissionRows();

    SettingsSlider* slider(double value, double minimum, double maximum, int resolution,
                           const QString& id, std::function<double(double)> changed);
    void launchAtLoginChanged(bool on, QWidget* toggle);
    void sendFeedback();
    void copyDiagnostics();
    void showUpdateStatus();
    void addKeyEquivalents();

    SettingsServices services;
    std::function<void(bool)> onHoverSettingChanged;
    std::function<void()> onShowOnboarding;
    NotificationCenter& center;

    std::unique_ptr<QWidget> frame;
    QLabel* brand = nullptr;
    QLabel* caption = nullptr;
    std::map<SettingsTab, QToolButton*> tabButtons;
    QScrollArea* contentHost = nullptr;
    QList<QAction*> addedKeyEquivalents;
    QPointer<QLabel> updateStatusLabel;
    QPointer<QLabel> feedbackStatus;
    std::vector<QPointer<SettingsSlider>> sliders;
    std::unique_ptr<PermissionModel> permissionModel;

    SettingsTab selected = SettingsTab::general;
    int renders = 0;
    bool writing = false;
    bool renderQueued = false;
    bool renderWhenIdle = false;

    NotificationCenter::Observation languageObserver;
    NotificationCenter::Observation preferencesObserver;
    NotificationCenter::Observation recordingObserver;
    UpdateCoordinator::ObserverToken updateObserver = 0;
};

} // namespace quillet
