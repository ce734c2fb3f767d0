// The onboarding guide: a six-page window that explains the main gestures with animated
// illustrations and ends on the permission page with the two hover switches. It opens by
// itself at start until the user finishes it with "don't show again" ticked; finishing sets
// onboardingCompleted, nothing here ever clears it, and closing the window early leaves it as
// it was. The window is built once and only hidden when closed. Main thread only.
#pragma once

#include "app/onboarding/OnboardingIllustrationView.h"
#include "app/shell/Alert.h"
#include "core/cli/GuideStatistics.h"
#include "core/notifications/NotificationCenter.h"

#include <QObject>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace quillet {

class OnboardingPageDots;
class OnboardingWindow;
class Permissions;
class PermissionSettingsView;

struct OnboardingServices {
    Permissions* permissions = nullptr;
    MotionPreference* motionPreference = nullptr;
    // Pauses the illustrations while other windows cover the guide; null: never covered.
    WindowCoverage* coverage = nullptr;
    // Seconds of a monotonic clock for the illustrations; the steady clock when not given.
    std::function<double()> uptime = {};
    // Runs the explanation of a missing capability; a modal alert when not given.
    AlertRunner showExplanation = {};
};

class OnboardingWindowController final : public QObject {
    Q_OBJECT

public:
    static constexpr int totalPages = 6;
    static constexpr int windowWidth = 920;
    static constexpr int windowHeight = 720;

    // `onHoverSettingChanged` starts or stops the pin button; the services must outlive the
    // controller. Builds the window, hidden.
    OnboardingWindowController(OnboardingServices services,
                               std::function<void(bool)> onHoverSettingChanged,
                               NotificationCenter& center = NotificationCenter::defaultCenter());
    ~OnboardingWindowController() override;

    // Shows `page` (clamped to the six pages), centred, in front and active.
    void show(int page);
    void previousPage();
    // On the last page: finishes the guide (see above) and hides the window.
    void nextPage();
    void languageChanged();

    int pageIndex() const { return page; }
    QWidget& window();
    // Only while the last page shows.
    PermissionSettingsView* permissionView() const { return permissions; }
    // Only while an illustrated page shows.
    OnboardingIllustrationView* illustration() const { return illustrationView; }
    QCheckBox& suppressCheckbox() { return *suppress; }
    QPushButton& previousButton() { return *previous; }
    QPushButton& nextButton() { return *next; }
    QString pageTitleText() const;
    QString pageCounterText() const;
    // What `quillet stats` says of the guide while it is on screen.
    GuideStatistics statistics() const;

private:
    void renderPage();

    OnboardingServices services;
    std::function<void(bool)> onHoverSettingChanged;
    NotificationCenter::Observation languageObserver;
    int page = 0;

    std::unique_ptr<OnboardingWindow> guide;
    QLabel* headerTitle = nullptr;
    QLabel* pageCounter = nullptr;
    QWidget* contentContainer = nullptr;
    QVBoxLayout* contentLayout = nullptr;
    QLabel* pageTitle = nullptr;
    QLabel* pageBody = nullptr;
    OnboardingPageDots* dots = nullptr;
    QCheckBox* suppress = nullptr;
    QPushButton* previous = nullptr;
    QPushButton* next = nullptr;
    PermissionSettingsView* permissions = nullptr;
    OnboardingIllustrationView* illustrationView = nullptr;
};

} // namespace quillet
