// The update feature as the application uses it: the release service over the platform's
// HTTPS client, the coordinator that owns what is known about updates, and the update check
// window, made on first use. The tray menu reads the coordinator; the application calls the
// operations below. Main thread only.
#pragma once

#include "app/update/SystemAppClock.h"
#include "app/update/UpdateCheckWindowController.h"
#include "app/update/UpdateService.h"
#include "app/update/WorkspaceURLOpener.h"
#include "core/updates/UpdateCoordinator.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillet {

struct Platform;

// A QObject only so that deferred deliveries end with it.
class UpdateController : public QObject {
public:
    // What a finished manual check found: the coordinator's snapshot once the check has
    // ended (state idle when it was cancelled), and the release it offers, if any.
    struct CheckOutcome {
        UpdateSnapshot snapshot;
        std::optional<ValidatedRelease> availableRelease;
    };
    using CheckCompletion = std::function<void(const CheckOutcome&)>;

    // `platform` must outlive the controller.
    UpdateController(Platform& platform, UpdateServiceSettings settings, QObject* parent = nullptr);
    ~UpdateController() override;
    UpdateController(const UpdateController&) = delete;
    UpdateController& operator=(const UpdateController&) = delete;

    // The check at launch, when the automaticUpdateCheck setting allows it.
    void startup();
    // The tray's "check for updates": checks and shows the window.
    void checkForUpdates();
    // The tray's update line: shows the window for the release known, without asking the
    // service.
    void showAvailableUpdate();
    // For `quillet check-updates`: a manual check (joining one that runs), then
    // `completion` once it has ended, on the main thread and never inside this call.
    void checkForUpdates(CheckCompletion completion);
    // Abandons a running check; waiting completions hear that it ended.
    void cancel();

    UpdateCoordinator& coordinator() { return updates; }
    const UpdateCoordinator& coordinator() const { return updates; }
    // Made on first use.
    UpdateCheckWindowController& window();

private:
    struct Waiting {
        // The generation of the check the completion waits for.
        std::uint64_t generation;
        CheckCompletion completion;
    };

    void deliverFinishedChecks();

    UpdateService service;
    SystemAppClock clock;
    WorkspaceURLOpener opener;
    UpdateCoordinator updates;
    std::string runningVersion;
    std::unique_ptr<UpdateCheckWindowController> updateWindow;
    std::vector<Waiting> waiting;
    UpdateCoordinator::ObserverToken waitingObserver = 0;
};

} // namespace quillet
