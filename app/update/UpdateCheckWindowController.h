// The update check window: a small window that says what the update coordinator knows and
// offers the one action that fits (check again, or open the download page). It keeps no
// update state of its own: it renders the coordinator's state after every change and after
// a language switch. It appears only when the coordinator presents it (a manual check while
// it is hidden, or the offer in the tray menu); closing it by any means tells the
// coordinator it is off screen.
//
// Main thread only. The coordinator must outlive the controller.
#pragma once

#include "core/notifications/NotificationCenter.h"
#include "core/updates/UpdateCoordinator.h"

#include <QObject>

#include <memory>
#include <string>

class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

namespace quillet {

class UpdateCheckPanel;
class UpdateSpinner;

class UpdateCheckWindowController final : public QObject {
    Q_OBJECT
public:
    static constexpr int panelWidth = 640;
    static constexpr int panelHeight = 340;
    static constexpr int notesTextWidth = 512;

    // Builds the hidden window, observes the coordinator for the rest of the controller's
    // life and installs its onPresent. `runningVersion` is the program's own version.
    UpdateCheckWindowController(UpdateCoordinator& coordinator, std::string runningVersion,
                                NotificationCenter& center = NotificationCenter::defaultCenter());
    ~UpdateCheckWindowController() override;

    // Renders, then shows the window centred on the pointer's screen, in front, active.
    void present();
    // The primary button: opens the offered release's page, or checks again.
    void performPrimaryAction();
    void reopenDownload();
    void closeWindow();
    void languageChanged();

    QWidget& window();

private:
    void render();

    UpdateCoordinator& coordinator;
    std::string runningVersion;
    NotificationCenter& center;
    UpdateCoordinator::ObserverToken coordinatorObserver = 0;
    NotificationCenter::Observation languageObserver;

    std::unique_ptr<UpdateCheckPanel> panel;
    QLabel* iconView = nullptr;
    UpdateSpinner* progressIndicator = nullptr;
    QLabel* titleLabel = nullptr;
    QLabel* detailLabel = nullptr;
    QScrollArea* notesScrollView = nullptr;
    QPushButton* primaryButton = nullptr;
    QPushButton* reopenButton = nullptr;
    QPushButton* secondaryButton = nullptr;
};

} // namespace quillet
