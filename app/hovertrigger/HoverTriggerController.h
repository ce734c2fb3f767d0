// The pin button's controller: five times a second it reads the pointer and, through the
// hover trigger's hit test and state machine (core/hovertrigger), decides whether the pointer
// rests in the top-right corner of another application's pinnable window; it then shows the
// button just inside that corner, keeps it while the pointer is on it, fades it, and hands a
// click on to onTrigger with the window's id. The window list it tests is the X server's real
// stacking order, read at most every 0.6 s while the pointer is still and afresh whenever the
// button is up or about to come up. Which windows may be pinned comes from the window catalog,
// refreshed at most once a second while polling runs; an answer that arrives after a stop (or
// from before a newer refresh) is dropped.
//
// Main thread only. The shell creates one, calls start() and stop() from the
// "hoverTriggerEnabled" setting, and pins the window onTrigger names.
#pragma once

#include "app/catalog/WindowCatalog.h"
#include "app/hovertrigger/TriggerPanel.h"
#include "core/catalog/PinnableWindowPolicy.h"
#include "core/geometry/Point.h"
#include "core/hovertrigger/HoverTriggerState.h"
#include "core/hovertrigger/HoverTriggerWindowCache.h"
#include "platform/Identifiers.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quillet {

class MotionPreference;
class OverlayWindows;
class Permissions;
class Screens;
class WindowStack;

struct HoverTriggerServices {
    Screens& screens;
    WindowStack& windowStack;
    OverlayWindows& overlayWindows;
    // Which windows the catalog offers for pinning; without it (or without the screen-capture
    // permission) the pinning policy alone decides.
    WindowCatalog* catalog = nullptr;
    Permissions* permissions = nullptr;
    MotionPreference* motionPreference = nullptr;
    // This program: its windows block the button, and are never offered it.
    OwnApplicationIdentity own = {};
    // Whether a compositing manager runs now; fades only show with one.
    std::function<bool()> compositorRunning = {};
    // Seconds of a monotonic clock; the process's steady clock when not given.
    std::function<double()> uptime = {};
};

class HoverTriggerController : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds pollingInterval{200};
    // The catalog is asked again at most this often.
    static constexpr double catalogRefreshInterval = 1.0;
    // The button sits this far inside the corner of the window's client area.
    static constexpr double cornerInset = 10;
    // The pointer counts as on the button this far around it.
    static constexpr double interactionMargin = 5;

    HoverTriggerController(HoverTriggerServices services, std::function<void(WindowId)> onTrigger);
    ~HoverTriggerController() override;

    // A disabled controller ignores ticks and clicks even before stop() runs.
    bool isEnabled() const { return enabled; }
    void setEnabled(bool enabled);
    // Starts polling when enabled and not polling yet.
    void start();
    // Stops polling and forgets the catalog, the window list and the state; hides the button.
    void stop();
    bool isRunning() const { return timer != nullptr; }

    // One tick of the poll.
    void pollMouse();
    // The button was clicked: pins the window when the pointer still shows its corner.
    void commitCurrentWindow();

    const HoverTriggerState& state() const { return triggerState; }
    const std::map<WindowId, ProcessId>& catalogWindowOwners() const { return catalogOwners; }
    bool isRefreshingCatalog() const { return catalogQuery.has_value(); }
    TriggerPanel& panel() const { return *triggerPanel; }

private:
    struct Pointer {
        // Window-server space.
        Point location;
        double time = 0;
    };

    double now() const;
    std::optional<Pointer> readPointer() const;
    void refreshCatalogIfNeeded(double time);
    // The window whose corner the pointer is in, from the cached list unless `forceRefresh`.
    std::optional<HoverTriggerWindow> windowNearTopRight(Point pointer, double time,
                                                         bool forceRefresh);
    std::optional<std::vector<HoverTriggerWindow>> readWindows();
    std::vector<Rect> displayBounds() const;
    bool isInteracting(Point pointer) const;
    // The button 10 points inside the top-right corner of `client` (window-server space).
    void position(const Rect& client);
    // The button's window while the pointer still shows its corner; otherwise hides the button.
    std::optional<WindowId> confirmedTarget();
    // A press began on the button: it only counts while the pointer still shows the corner.
    void pressBegan();
    void resetAndHide();

    HoverTriggerServices services;
    std::function<void(WindowId)> onTrigger;
    std::unique_ptr<TriggerPanel> triggerPanel;
    std::unique_ptr<QTimer> timer;
    HoverTriggerState triggerState;
    HoverTriggerWindowCache windowCache;
    std::map<WindowId, ProcessId> catalogOwners;
    // The generation of the catalog query in flight.
    std::optional<std::uint64_t> catalogQuery;
    std::uint64_t catalogGeneration = 0;
    double lastCatalogRefresh = -std::numeric_limits<double>::infinity();
    bool enabled = true;
};

} // namespace quillet
