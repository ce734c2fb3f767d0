// The permission states as the guide's permission page and the settings window's permissions
// tab show them: one row for capturing other windows, one for moving and controlling them,
// each granted or missing with why, in the user's words.
//
// There is no consent prompt on X11: a capability is granted when the desktop offers what it
// needs. A request asks the platform again, and when the capability is still missing the
// "open settings" step shows our own explanation of what the desktop lacks; there is no
// system settings pane to open. A change on the desktop sends no notice, so the rows are read
// again on request, on a periodic refresh while a page shows them, and whenever one of our
// windows becomes active.
//
// Main thread only. Delayed re-reads die with the model.
#pragma once

#include "app/miniwindow/DelayedTask.h"
#include "app/shell/Alert.h"
#include "core/localization/LocalizedMessage.h"
#include "platform/Permissions.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace quillet {

enum class PermissionKind { screenCapture, accessibility };

struct PermissionRow {
    PermissionKind kind = PermissionKind::screenCapture;
    bool granted = false;
    // Why it is missing; empty when granted.
    std::vector<LocalizedMessage> reasons = {};

    friend bool operator==(const PermissionRow&, const PermissionRow&) = default;
};

class PermissionModel : public QObject {
    Q_OBJECT

public:
    // The guide re-reads half a second after an accessibility request, the settings window a
    // little later; both leave the request time to take effect.
    static constexpr std::chrono::milliseconds guideReReadDelay{500};
    static constexpr std::chrono::milliseconds settingsReReadDelay{600};

    // `permissions` may be null (a platform without it: both rows missing) and must outlive
    // the model. `showExplanation` runs the explanation alert. Reads the rows once.
    explicit PermissionModel(Permissions* permissions, AlertRunner showExplanation = &runModalAlert,
                             QObject* parent = nullptr);
    ~PermissionModel() override;

    // Screen capture, then accessibility, as of the last read.
    const std::vector<PermissionRow>& rows() const { return current; }
    const PermissionRow& row(PermissionKind kind) const;
    // Under a Wayland session: only X11 (XWayland) windows can be seen and moved. Shown next
    // to the rows, since both capabilities are granted within that limit.
    std::optional<LocalizedMessage> sessionNote() const;

    // Reads both rows again; changed() when one of them differs.
    void refresh();
    // Refreshes every `interval` until stopped (the guide's page does so every second).
    void startPeriodicRefresh(std::chrono::milliseconds interval);
    void stopPeriodicRefresh();
    bool isRefreshingPeriodically() const { return periodic.isActive(); }

    // The screen-capture button: asks the platform, shows the explanation when capture is
    // still not granted, and reads both rows again.
    void requestScreenCapture();
    // The accessibility button: asks the platform and reads both rows again `reReadDelay`
    // later, showing the explanation then if window control is still missing. A second
    // request replaces a pending re-read.
    void requestAccessibility(std::chrono::milliseconds reReadDelay);
    bool isReReadPending() const;

    // The "open settings" step: what the desktop lacks for `kind`, with a close button.
    AlertContent explanation(PermissionKind kind) const;
    void showExplanation(PermissionKind kind);

Q_SIGNALS:
    void changed();

private:
    std::vector<PermissionRow> read() const;

    Permissions* permissions;
    AlertRunner runExplanation;
    std::vector<PermissionRow> current;
    QTimer periodic;
    std::unique_ptr<DelayedTask> pendingReRead;
};

// Why `kind` is missing, from the platform's gaps (each text once); the general sentence of
// the kind when the platform names no gap.
std::vector<LocalizedMessage> permissionReasons(PermissionKind kind,
                                                const std::vector<PermissionGap>& gaps);

} // namespace quillet
