/*
 * Owns the update state, running at most one read at a time and tagging each with a generation so
 * finish() drops answers of cancelled or superseded checks. check() starts a read and marks the
 * snapshot checking; finish() folds the outcome in, keeping the last success so availableRelease()
 * can still offer its release after a request failure; download() tracks one opening attempt per
 * release identity. Every change reaches observers through notify(), and completions reach the
 * coordinator only through the shared self pointer.
 */
#include "core/updates/UpdateCoordinator.h"

#include <utility>
#include <vector>

namespace quillet {

namespace {

// Only these states are results a read may report; a reader returning idle, checking or failed is
// treated as an invalid response.
bool isAcceptedState(UpdateState state) {
    switch (state) {
    case UpdateState::upToDate:
    case UpdateState::available:
    case UpdateState::incompatible:
    case UpdateState::noRelease:
    case UpdateState::unsupportedProcessor:
        return true;
    case UpdateState::idle:
    case UpdateState::checking:
    case UpdateState::failed:
        break;
    }
    return false;
}

} // namespace

UpdateCoordinator::UpdateCoordinator(UpdateReading& reader, const AppClock& clock,
                                     AppURLOpener& opener)
    : reader(reader), clock(clock), opener(opener) {}

// Nulling the shared pointer makes a completion still holding the weak pointer find nothing to
// call; the task is then abandoned.
UpdateCoordinator::~UpdateCoordinator() {
    *self = nullptr;
    task.reset();
}

UpdateCoordinator::ObserverToken UpdateCoordinator::observe(Observer observer) {
    const ObserverToken token = nextToken++;
    observers.emplace(token, std::make_shared<Observer>(std::move(observer)));
    return token;
}

void UpdateCoordinator::removeObserver(ObserverToken token) {
    observers.erase(token);
}

void UpdateCoordinator::notify() {
    // Observers may add or remove observers: run the ones registered now that are still
    // registered when their turn comes.
    std::vector<std::pair<ObserverToken, std::shared_ptr<Observer>>> callbacks(observers.begin(),
                                                                               observers.end());
    for (const auto& [token, callback] : callbacks)
        if (observers.contains(token))
            (*callback)();
}

void UpdateCoordinator::startup() {
    if (automaticStarted)
        return;
    automaticStarted = true;
    check();
}

void UpdateCoordinator::manualCheck() {
    const bool wasVisible = windowVisible;
    windowVisible = true;
    check();
    if (!wasVisible && onPresent)
        onPresent();
}

void UpdateCoordinator::showKnownRelease() {
    if (!availableRelease()) {
        manualCheck();
        return;
    }
    windowVisible = true;
    if (onPresent)
        onPresent();
}

void UpdateCoordinator::windowClosed() {
    windowVisible = false;
}

void UpdateCoordinator::check() {
    // Requests are not queued: a check asked for while one runs joins it.
    if (task)
        return;
    const std::uint64_t started = ++generation;
    current.requestGeneration = started;
    current.startedAt = clock.now();
    current.state = UpdateState::checking;
    current.failure.reset();
    std::weak_ptr<UpdateCoordinator*> alive = self;
    // The completion captures only a weak pointer and the generation, so it neither keeps the
    // coordinator alive nor applies to a later check.
    task = reader.readUpdate([alive, started](UpdateReadOutcome outcome) {
        if (const auto coordinator = alive.lock(); coordinator && *coordinator)
            (*coordinator)->finish(started, std::move(outcome));
    });
    notify();
}

void UpdateCoordinator::finish(std::uint64_t started, UpdateReadOutcome outcome) {
    // A superseded or cancelled check's answer changes nothing, and its task is no longer
    // the one held.
    if (generation != started)
        return;

    if (outcome && isAcceptedState(outcome->state) &&
        (outcome->state != UpdateState::available || outcome->release)) {
        // For example, a first success offering 1.2.0 and a second offering 1.3.0 differ, so the
        // download intent for 1.2.0 is dropped; the same release found again keeps it.
        const std::optional<ValidatedRelease> previous =
            current.lastSuccess ? current.lastSuccess->release : std::nullopt;
        current.state = outcome->state;
        current.release = outcome->release;
        current.lastSuccess = *outcome;
        current.lastSuccessAt = clock.now();
        current.failure.reset();
        if (previous != outcome->release)
            intent.reset();
    } else {
        current.state = UpdateState::failed;
        current.release.reset();
        // A transport Error becomes requestFailed, which lets an earlier offer stand; a service
        // error keeps its own wording.
        if (!outcome)
            current.failure = std::holds_alternative<SafeServiceError>(outcome.error())
                                  ? std::get<SafeServiceError>(outcome.error())
                                  : SafeServiceError::requestFailed();
        else
            current.failure = SafeServiceError::invalidResponse();
    }
    current.completedAt = clock.now();
    // The task stays held while observers run, so a check asked for from an observer
    // joins this one instead of starting another.
    notify();
    // An observer may have cancelled and started a new check; resetting then would abandon that
    // newer task.
    if (generation == started)
        task.reset();
}

void UpdateCoordinator::cancelCheck() {
    ++generation;
    task.reset();
    current.requestGeneration = generation;
    current.state = UpdateState::idle;
    current.release.reset();
    current.failure.reset();
    notify();
}

std::optional<ValidatedRelease> UpdateCoordinator::availableRelease() const {
    if (current.state == UpdateState::available)
        return current.release;
    // A cached offer survives only a request failure: after invalidResponse, or once cancelCheck
    // sets idle, nothing is offered.
    if (current.state == UpdateState::failed && current.failure &&
        current.failure->message.key == MessageKey::requestFailed && current.lastSuccess &&
        current.lastSuccess->state == UpdateState::available)
        return current.lastSuccess->release;
    return std::nullopt;
}

bool UpdateCoordinator::isCachedRelease() const {
    return current.state == UpdateState::failed && availableRelease().has_value();
}

void UpdateCoordinator::download(bool reopen) {
    const auto release = availableRelease();
    if (!release)
        return;
    const std::string identity = releaseIdentity(*release);
    // Repeated calls for the same release are ignored while opening, and after opening unless
    // reopen; a failed phase falls through and tries again.
    if (intent && intent->releaseIdentity == identity) {
        if (intent->phase == DownloadPhase::opening)
            return;
        if (intent->phase == DownloadPhase::opened && !reopen)
            return;
    }
    intent = DownloadIntent{identity, ++lastUserActionID, DownloadPhase::opening};
    notify();
    const bool opened = opener.open(release->downloadURL);
    if (intent) {
        intent->phase = opened ? DownloadPhase::opened : DownloadPhase::failed;
        notify();
    }
}

} // namespace quillet
