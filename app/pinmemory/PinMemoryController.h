// Remembered pins: what is open is saved, and comes back at the next start.
//
// Saving. The list is written whenever it changes (a pin made or closed, a mini window
// moved, resized, or given another frame rate or opacity), at most once per saveDelay, so a
// crash loses nothing and a drag writes once. A pin the user closes and a pin whose source
// window went away leave the registry, so the next write forgets them. Quitting calls
// saveAndStop() before any mini window closes; after it, the closing of every mini window at
// shutdown writes nothing.
//
// Restoring. At start (when restorePinsAtStart is on) each saved pin goes back to the
// window its identity rule finds (see PinAssignment): where it was, at its size, frame rate,
// opacity and crop, without focus mode minimising the source. Windows of this program are
// never candidates. A pin whose window is not open yet waits in a WaitingPinController; the
// window list's change notices make it look again, at most once per rescanInterval, and a
// match replaces the waiting panel with a live mini window in the same place. A display
// region comes back on its screen, found by name, else by index, else the first screen; a
// window pin whose place is on no screen any more goes to the first screen.
//
// Main thread only.
#pragma once

#include "core/cli/PinsReport.h"
#include "core/common/Result.h"
#include "core/pinmemory/PinAssignment.h"
#include "core/pinmemory/SavedPin.h"
#include "core/pinmemory/WindowIdentity.h"
#include "platform/Identifiers.h"
#include "platform/Subscription.h"
#include "platform/WindowServer.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillet {

class FloatingWindowController;
class MiniWindowRegistry;
class PinServices;
class PinsStateStore;
class SerialWorker;
class WaitingPinController;

class PinMemoryController : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds saveDelay{500};
    static constexpr std::chrono::milliseconds rescanInterval{1000};

    PinMemoryController(PinServices& services, MiniWindowRegistry& registry, PinsStateStore& store,
                        SerialWorker& lookups, QObject* parent = nullptr);
    ~PinMemoryController() override;

    // Starts saving on every change, and restores the saved pins first when the setting says
    // so. Once.
    void start();
    // Writes what is open now (unless the restore has not finished: the saved list then stays
    // as it was), then stops: nothing is written any more.
    void saveAndStop();
    // Clears the saved list and closes the pins still waiting for their window. Mini windows
    // open now are remembered again at their next change or at quit.
    Status forget();

    // The lines of `quillet pins`: the open mini windows, then the waiting pins.
    std::vector<PinReportLine> listing() const;
    bool isRestoring() const { return restoring; }

    // Called with every mini window it makes, before it is registered and shown: the
    // application controller connects its preview to the others'.
    std::function<void(FloatingWindowController&)> coordinatePreview;
    // Tells when the restore at start has placed every pin it could (tests, the benchmark).
    std::function<void()> onRestoreFinished;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the lookup worker reads: the candidate windows, front to back, and what each
    // says about itself.
    struct Candidates {
        std::vector<WindowRecord> windows;
        std::vector<std::optional<WindowIdentity>> identities;
    };

    // What the matching is given: the windows still there, each with the mini windows that
    // show it already.
    struct PinCandidates {
        std::vector<PinCandidate> candidates;
        // The window of each candidate, in `found`.
        std::vector<const WindowRecord*> windows;
    };

    void lookUpCandidates(std::function<void(Candidates)> done);
    PinCandidates pinCandidates(const Candidates& found) const;
    void restore(std::vector<SavedPin> saved, const Candidates& found);
    // Pins what `assigned` found for each waiting pin; the others keep waiting.
    void reattach(const Candidates& found);
    // Makes the mini window of `saved` over `window`; false when the platform cannot pin.
    bool pinSaved(const SavedPin& saved, const WindowRecord& window, const Rect& frame);
    bool pinDisplayRegion(const SavedPin& saved);
    void addWaiting(const SavedPin& saved);
    void watchWindowList();
    void windowListChanged();
    void rescan();

    void changed();
    void saveSoon();
    void saveNow();
    std::vector<SavedPin> currentPins();
    // Puts `frame` on a screen: as it is when it overlaps one, else on the first screen.
    Rect frameOnScreen(const Rect& frame) const;

    PinServices& services;
    MiniWindowRegistry& registry;
    PinsStateStore& store;
    SerialWorker& lookups;

    bool started = false;
    bool stopped = false;
    bool restoring = false;
    QTimer saveTimer;
    // What the file holds, as far as this controller knows.
    std::optional<std::vector<SavedPin>> written;
    // The rule of each pinned window, as last read; kept for a window that has gone by the
    // time the list is written.
    std::map<WindowId, PinIdentityRule> knownRules;
    // The saved pin each waiting pin stands for, by its registry key.
    std::map<std::string, SavedPin> waiting;
    std::unique_ptr<Subscription> windowListSubscription;
    QTimer rescanCooldown;
    bool rescanWanted = false;
    bool scanning = false;
};

} // namespace quillet
