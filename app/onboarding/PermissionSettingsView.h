// The guide's last page: a card for each capability, kept current by a one-second refresh
// while the page shows, and the two hover switches. The pin button's switch writes its
// setting and starts or stops the button through onHoverSettingChanged.
//
// Main thread only; the refresh and any pending re-read end with the view.
#pragma once

#include "app/permissions/PermissionModel.h"

#include <QWidget>

#include <chrono>
#include <functional>

class QCheckBox;
class QLabel;

namespace quillet {

class PermissionCard;

class PermissionSettingsView final : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds refreshInterval{1000};

    PermissionSettingsView(Permissions* permissions, AlertRunner showExplanation,
                           std::function<void(bool)> onHoverSettingChanged,
                           QWidget* parent = nullptr);

    // Reads both capabilities again and updates the cards.
    void refresh();
    void requestScreenRecording();
    void requestAccessibility();
    void toggleHover();
    void togglePreview();

    PermissionCard& screenCard() { return *screen; }
    PermissionCard& accessibilityCard() { return *control; }
    QCheckBox& hoverCheckbox() { return *hover; }
    QCheckBox& previewCheckbox() { return *previewOnHover; }
    PermissionModel& permissions() { return model; }

private:
    void render();

    PermissionModel model;
    std::function<void(bool)> onHoverSettingChanged;
    PermissionCard* screen = nullptr;
    PermissionCard* control = nullptr;
    QLabel* sessionNote = nullptr;
    QCheckBox* hover = nullptr;
    QCheckBox* previewOnHover = nullptr;
};

} // namespace quillet
