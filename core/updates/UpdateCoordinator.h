// The one owner of what Quillet knows about updates while it runs: whether a check is in
// flight, what the latest check found, the last successful finding, and the user's attempt
// to open a release's download page. It runs one automatic check at start and manual checks
// on request; answers of superseded or cancelled checks are dropped by their generation, so
// a late answer never overwrites a newer state. Observers hear of every change. Nothing is
// kept across launches.
//
// The read, the time and the opening of a web address are injected; they must outlive the
// coordinator. Main thread only.
#pragma once

#include "core/updates/AppClock.h"
#include "core/updates/AppURLOpener.h"
#include "core/updates/UpdateReading.h"
#include "core/updates/UpdateSnapshot.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quillet {

class UpdateCoordinator {
public:
    using ObserverToken = std::uint64_t;
    using Observer = std::function<void()>;

    UpdateCoordinator(UpdateReading& reader, const AppClock& clock, AppURLOpener& opener);
    // Abandons a running check.
    ~UpdateCoordinator();
    UpdateCoordinator(const UpdateCoordinator&) = delete;
    UpdateCoordinator& operator=(const UpdateCoordinator&) = delete;

    // `observer` runs after every change of the snapshot or the download intent.
    ObserverToken observe(Observer observer);
    // Unknown tokens are ignored.
    void removeObserver(ObserverToken token);

    // The automatic check: the first call checks, later calls do nothing.
    void startup();
    // A check the user asked for; brings the update window forward (onPresent) when it was
    // not on screen.
    void manualCheck();
    // Presents the window for the release already known, without asking the service;
    // with none known it is a manual check.
    void showKnownRelease();
    // Abandons a running check and returns to idle.
    void cancelCheck();
    // The update window went off screen.
    void windowClosed();
    // Opens the offered release's download page: once per release, unless `reopen`, and
    // again after a failed attempt. Does nothing while no release is offered.
    void download(bool reopen);

    const UpdateSnapshot& snapshot() const { return current; }
    const std::optional<DownloadIntent>& downloadIntent() const { return intent; }
    bool isWindowVisible() const { return windowVisible; }
    bool hasStartedAutomatically() const { return automaticStarted; }
    // The release the user can be offered: the latest check's, or, after a failure to get
    // an answer, the one an earlier check found. A malformed or untrusted answer offers
    // nothing.
    std::optional<ValidatedRelease> availableRelease() const;
    // The offer comes from an earlier check because the latest one failed.
    bool isCachedRelease() const;

    // Brings the update window forward; installed by the window.
    std::function<void()> onPresent;

private:
    void check();
    void finish(std::uint64_t generation, UpdateReadOutcome outcome);
    void notify();

    UpdateReading& reader;
    const AppClock& clock;
    AppURLOpener& opener;

    UpdateSnapshot current;
    std::optional<DownloadIntent> intent;
    bool automaticStarted = false;
    bool windowVisible = false;
    std::unique_ptr<UpdateReadTask> task;
    std::uint64_t generation = 0;
    std::uint64_t lastUserActionID = 0;
    std::map<ObserverToken, std::shared_ptr<Observer>> observers;
    ObserverToken nextToken = 1;
    // Completions check this before touching a coordinator that may be gone.
    std::shared_ptr<UpdateCoordinator*> self = std::make_shared<UpdateCoordinator*>(this);
};

} // namespace quillet
