// Region selection: covers every screen with the selection overlay, lets the user frame a part
// of one of the given windows, and hands the result on as a ScreenRegion. The overlay takes the
// pointer and the keyboard while it is up; when another program holds either, the selection
// ends at once with a message and nothing stays on screen. A second begin ends the first, a
// change of screens ends it too, and end() finishes it at termination.
//
// Each window's frame is read once, when the selection begins, in one read of the window
// list: the drag is clamped to that frame and the region's fractions are measured on it, so
// the two always agree.
//
// Main thread only.
#pragma once

#include "app/capture/ScreenRegion.h"
#include "app/catalog/WindowCatalog.h"
#include "app/regionselection/SelectionOverlay.h"
#include "core/localization/LocalizedMessage.h"
#include "platform/Subscription.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillet {

class OverlayWindows;
class Screens;
class WindowServer;

struct RegionSelectionServices {
    Screens& screens;
    WindowServer& windowServer;
    OverlayWindows& overlayWindows;
    // Whether a compositing manager runs now: without one the overlay cannot be see-through
    // and paints the screen as it was when the selection began.
    std::function<bool()> compositorRunning = {};
};

// How a selection ended.
struct RegionSelectionOutcome {
    enum class Ending {
        // `region` is the region framed.
        selected,
        // Escape, a newer selection, a change of screens, or end().
        cancelled,
        // No window to select (the window query failed or found none) or no screen: nothing
        // was shown. The caller beeps.
        nothingToSelect,
        // The pointer or the keyboard could not be taken: nothing stays on screen, and
        // `message` says why.
        inputUnavailable,
    };

    Ending ending = Ending::cancelled;
    std::optional<ScreenRegion> region = {};
    std::optional<LocalizedMessage> message = {};
};

class RegionSelectionController : public QObject {
    Q_OBJECT

public:
    // Called exactly once per selection, on the main thread.
    using Completion = std::function<void(RegionSelectionOutcome)>;

    explicit RegionSelectionController(RegionSelectionServices services);
    ~RegionSelectionController() override;

    // Asks the catalog for the pinnable windows, then begins over them.
    void begin(WindowCatalog& catalog, Completion completion);
    // Begins over `windows` (the pinnable windows, in any order).
    void begin(std::vector<WindowRecord> windows, Completion completion);
    // Ends a running selection (or a catalog query still on its way) as cancelled.
    void end();

    bool isRunning() const { return overlayWindow != nullptr; }
    SelectionOverlay* overlay() const { return overlayWindow.get(); }

private:
    struct DeleteLater {
        void operator()(QObject* object) const { object->deleteLater(); }
    };

    // The windows front to back, each with its frame read now.
    std::vector<SelectionOverlay::Candidate> measure(std::vector<WindowRecord> windows);
    std::optional<QImage> snapshot(const Rect& bounds);
    void selectionMade(const SelectionOverlay::Candidate& window, const Rect& rect);
    void finish(RegionSelectionOutcome outcome);

    RegionSelectionServices services;
    std::unique_ptr<SelectionOverlay, DeleteLater> overlayWindow;
    std::unique_ptr<Subscription> screenChanges;
    Completion completion;
    // The catalog query in flight belongs to this generation; later begins and ends drop it.
    std::uint64_t generation = 0;
};

} // namespace quillet
