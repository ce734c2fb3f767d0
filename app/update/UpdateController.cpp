#include "app/update/UpdateController.h"

#include "core/preferences/VindlePreferences.h"
#include "platform/Platform.h"

#include <QTimer>

#include <utility>

namespace quillet {

UpdateController::UpdateController(Platform& platform, UpdateServiceSettings settings,
                                   QObject* parent)
    : QObject(parent), service(*platform.http, settings), opener(*platform.workspace),
      updates(service, clock, opener), runningVersion(settings.version) {
    waitingObserver = updates.observe([this] { deliverFinishedChecks(); });
}

UpdateController::~UpdateController() {
    // The window observes the coordinator and uses its onPresent: it goes first.
    updateWindow.reset();
    updates.removeObserver(waitingObserver);
}

void UpdateController::startup() {
    if (VindlePreferences::automaticUpdateCheck())
        updates.startup();
}

void UpdateController::checkForUpdates() {
    window();
    updates.manualCheck();
}

void UpdateController::showAvailableUpdate() {
    window();
    updates.showKnownRelease();
}

void UpdateController::checkForUpdates(CheckCompletion completion) {
    checkForUpdates();
    const UpdateSnapshot& snapshot = updates.snapshot();
    if (snapshot.state == UpdateState::checking) {
        waiting.push_back({snapshot.requestGeneration, std::move(completion)});
        return;
    }
    // Asked from inside the notification of a check that has just ended, which the
    // coordinator does not restart: that check's finding is the answer.
    QTimer::singleShot(
        0, this,
        [completion = std::move(completion),
         outcome = CheckOutcome{snapshot, updates.availableRelease()}] { completion(outcome); });
}

void UpdateController::cancel() {
    updates.cancelCheck();
}

UpdateCheckWindowController& UpdateController::window() {
    if (!updateWindow)
        updateWindow = std::make_unique<UpdateCheckWindowController>(updates, runningVersion);
    return *updateWindow;
}

void UpdateController::deliverFinishedChecks() {
    const UpdateSnapshot& snapshot = updates.snapshot();
    if (snapshot.state == UpdateState::checking)
        return;
    // Taken out first: a completion may ask for another check.
    std::vector<Waiting> finished;
    std::erase_if(waiting, [&](Waiting& entry) {
        if (entry.generation > snapshot.requestGeneration)
            return false;
        finished.push_back(std::move(entry));
        return true;
    });
    const CheckOutcome outcome{snapshot, updates.availableRelease()};
    for (Waiting& entry : finished)
        entry.completion(outcome);
}

} // namespace quillet
