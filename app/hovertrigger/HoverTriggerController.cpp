/*
 * Polls the pointer on a precise timer and looks for an eligible application window whose
 * top-right corner the pointer is near. The result is fed to HoverTriggerState, and the
 * TriggerPanel button is shown, hidden, faded or moved according to the effect returned. Window
 * lists are cached in windowCache, and a catalog of shareable windows is refreshed in the
 * background to decide eligibility. A generation counter discards catalog answers that are out of
 * date. A press or click re-checks the target against a fresh window read before onTrigger runs.
 * setEnabled must be true before start has any effect, and stop clears all state.
 */
#include "app/hovertrigger/HoverTriggerController.h"

#include "app/shell/Uptime.h"
#include "core/geometry/CoordinateSpaces.h"
#include "core/hovertrigger/HoverTriggerHitTest.h"
#include "core/hovertrigger/HoverTriggerLookThrough.h"
#include "platform/Permissions.h"
#include "platform/Screens.h"
#include "platform/WindowStack.h"

#include <chrono>
#include <cstdio>

namespace quillet {

HoverTriggerController::HoverTriggerController(HoverTriggerServices hoverServices,
                                               std::function<void(WindowId)> onTriggerCallback)
    : services(std::move(hoverServices)), onTrigger(std::move(onTriggerCallback)),
      triggerPanel(std::make_unique<TriggerPanel>(
          services.overlayWindows, services.motionPreference, services.compositorRunning)) {
    // A click commits the target, and a press only re-confirms it.
    triggerPanel->onClick = [this] { commitCurrentWindow(); };
    triggerPanel->onPress = [this] { pressBegan(); };
}

HoverTriggerController::~HoverTriggerController() {
    // Stopping on destruction drops the timer and hides the panel.
    stop();
}

double HoverTriggerController::now() const {
    // An injected clock is used when one is given, otherwise the system uptime.
    return services.uptime ? services.uptime() : uptimeSeconds();
}

void HoverTriggerController::setEnabled(bool isEnabled) {
    // Neither starts nor stops the timer. pollMouse does nothing while disabled, and start refuses
    // to run.
    enabled = isEnabled;
}

void HoverTriggerController::start() {
    // Calling start again while the timer exists does nothing.
    if (!enabled || timer)
        return;
    timer = std::make_unique<QTimer>();
    // A coarse timer may fire up to 5 % early: three ticks would then fall short of the
    // 0.6 s dwell and the button would wait for a fourth.
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(pollingInterval);
    connect(timer.get(), &QTimer::timeout, this, &HoverTriggerController::pollMouse);
    timer->start();
    // The catalog is queried at once instead of waiting for the first tick.
    refreshCatalogIfNeeded(now());
}

void HoverTriggerController::stop() {
    timer.reset();
    // An answer still on its way is dropped when it arrives.
    ++catalogGeneration;
    catalogQuery.reset();
    catalogOwners.clear();
    // Minus infinity makes the next interval check pass whatever the time.
    lastCatalogRefresh = -std::numeric_limits<double>::infinity();
    triggerState.reset();
    windowCache = {};
    triggerPanel->hide();
}

void HoverTriggerController::resetAndHide() {
    triggerState.reset();
    windowCache = {};
    triggerPanel->hide();
}

std::optional<HoverTriggerController::Pointer> HoverTriggerController::readPointer() const {
    const auto location = services.screens.pointerLocation();
    if (!location)
        return std::nullopt;
    return Pointer{windowServerPointFromScreen(*location, services.screens.primaryMaxY()), now()};
}

void HoverTriggerController::pollMouse() {
    if (!enabled)
        return;
    refreshCatalogIfNeeded(now());
    const auto pointer = readPointer();
    if (!pointer) {
        triggerState.reset();
        triggerPanel->hide();
        return;
    }
    // The state can demand a hit test on a fresh window list, bypassing the cache.
    const bool force = triggerState.requiresFreshHit(pointer->time);
    const auto candidate = windowNearTopRight(pointer->location, pointer->time, force);
    if (!candidate) {
        triggerState.reset();
        triggerPanel->hide();
        return;
    }
    const bool interacting = isInteracting(pointer->location);
    // The pointer came to rest at some moment since the previous poll: a dwell counts from the
    // middle of that interval. Counted from this tick, the tick 0.6 s later could come a
    // millisecond short and the button would wait a poll longer.
    const bool startsDwell = triggerState.targetID() != candidate->id;
    const double halfPoll = std::chrono::duration<double>(pollingInterval).count() / 2;
    // For example, with a 0.2 s interval, a window first seen at 10.0 s starts its dwell at 9.9 s.
    // Later ticks on the same window use their own time.
    const double time = startsDwell ? pointer->time - halfPoll : pointer->time;
    switch (triggerState.update(candidate->id, time, interacting)) {
    case HoverTriggerState::Effect::show:
        position(candidate->clientBounds);
        triggerPanel->show();
        break;
    case HoverTriggerState::Effect::hide:
        triggerPanel->hide();
        break;
    case HoverTriggerState::Effect::fadeOut:
        triggerPanel->fadeOut();
        break;
    case HoverTriggerState::Effect::none:
        // The button follows a window that moves.
        if (triggerState.isVisible())
            position(candidate->clientBounds);
        break;
    }
}

bool HoverTriggerController::isInteracting(Point pointer) const {
    // A hidden or fading button cannot be interacted with.
    if (!triggerPanel->isVisible() || triggerPanel->isFading())
        return false;
    if (triggerPanel->view().isPressing())
        return true;
    // The button's rect is grown by interactionMargin on every side, and a pointer inside that
    // band counts as interacting.
    const QRectF around = triggerPanel->buttonGeometry().adjusted(
        -interactionMargin, -interactionMargin, interactionMargin, interactionMargin);
    return around.contains(QPointF(pointer.x, pointer.y));
}

void HoverTriggerController::position(const Rect& client) {
    if (services.screens.screens().empty())
        return;
    triggerPanel->placeButton(
        QPointF(client.maxX() - TriggerPanel::buttonSize.width() - cornerInset,
                client.minY() + cornerInset));
}

std::optional<std::vector<HoverTriggerWindow>> HoverTriggerController::readWindows() {
    auto stacked = services.windowStack.frontToBack();
    if (!stacked)
        return std::nullopt;
    std::vector<HoverTriggerWindow> windows;
    windows.reserve(stacked->size());
    for (const StackedWindow& w : *stacked) {
        bool eligible = false;
        // Only application windows are offered the button; a menu, tooltip or dock that lies
        // over a corner blocks it instead.
        if (hoverTriggerTraits(w.type).isApplicationWindow) {
            // A window the catalog lists is eligible only when the catalog's owner pid matches the
            // window's. Otherwise, a window with an application name goes to the pinnable-window
            // policy, and one without a name stays ineligible.
            const auto listed = catalogOwners.find(w.id);
            if (listed != catalogOwners.end() && listed->second == w.ownerPid) {
                eligible = true;
            } else if (w.applicationName) {
                eligible = PinnableWindowPolicy::allows(
                    PinnableWindowFacts{w.frame, w.title, w.bundleIdentifier, w.applicationName,
                                        w.ownerPid},
                    services.own);
            }
        }
        // Ineligible windows are kept in the list so they can still block the corners beneath
        // them.
        windows.push_back(HoverTriggerWindow{w.id, w.ownerPid, w.frame, w.clientFrame, w.type,
                                             w.alpha, eligible});
    }
    return windows;
}

std::vector<Rect> HoverTriggerController::displayBounds() const {
    const double primaryMaxY = services.screens.primaryMaxY();
    std::vector<Rect> bounds;
    for (const Screen& screen : services.screens.screens())
        bounds.push_back(windowServerRectFromScreen(screen.frame, primaryMaxY));
    return bounds;
}

std::optional<HoverTriggerWindow>
HoverTriggerController::windowNearTopRight(Point pointer, double time, bool forceRefresh) {
    const std::vector<HoverTriggerWindow>* windows =
        forceRefresh ? nullptr : windowCache.value(pointer, time);
    if (!windows) {
        auto read = readWindows();
        // Unreadable: no candidate, and the cache stays as it was.
        if (!read)
            return std::nullopt;
        windowCache.store(std::move(*read), pointer, time);
        // The list is read back through the cache, which may still give no list for this pointer
        // and time.
        windows = windowCache.value(pointer, time);
        if (!windows)
            return std::nullopt;
    }
    // The hit test leaves out this process's windows and the trigger panel itself.
    return HoverTriggerHitTest::candidate(pointer, *windows, services.own.processId,
                                          triggerPanel->windowId(),
                                          triggerState.usesExpandedRegion(), displayBounds());
}

void HoverTriggerController::refreshCatalogIfNeeded(double time) {
    if (!services.catalog || catalogQuery || time - lastCatalogRefresh < catalogRefreshInterval)
        return;
    // Without screen-capture permission no query is made, and lastCatalogRefresh is left
    // unchanged, so the next tick checks again.
    if (!services.permissions || !services.permissions->screenCaptureGranted())
        return;
    lastCatalogRefresh = time;
    const std::uint64_t generation = ++catalogGeneration;
    catalogQuery = generation;
    services.catalog->shareableWindows(
        this, [this, generation](Result<std::vector<WindowRecord>> listed) {
            // Stopped, or a newer query runs: this answer is stale.
            if (generation != catalogGeneration || !timer)
                return;
            catalogQuery.reset();
            // A failed listing leaves the owner map empty, so only the policy decides eligibility
            // until the next refresh.
            std::map<WindowId, ProcessId> owners;
            if (listed) {
                for (const WindowRecord& window : *listed)
                    if (window.owningApplication)
                        owners.emplace(window.id, window.owningApplication->pid);
            }
            catalogOwners = std::move(owners);
            // The next tick reads the list again with the new eligibility.
            windowCache = {};
        });
}

std::optional<WindowId> HoverTriggerController::confirmedTarget() {
    // Only a button that has been shown for a known target can be confirmed.
    if (!enabled || !triggerState.shownAt() || !triggerState.targetID())
        return std::nullopt;
    const auto target = *triggerState.targetID();
    const auto pointer = readPointer();
    const auto candidate =
        pointer ? windowNearTopRight(pointer->location, pointer->time, true) : std::nullopt;
    // The window closed or another one came forward since the button showed.
    if (!candidate || candidate->id != target) {
        resetAndHide();
        return std::nullopt;
    }
    return target;
}

void HoverTriggerController::pressBegan() {
    // The result is not used; a stale target is reset and its button hidden before the click
    // arrives.
    confirmedTarget();
}

void HoverTriggerController::commitCurrentWindow() {
    const auto target = confirmedTarget();
    if (!target)
        return;
    // The window stays suppressed while the pointer remains in its corner.
    triggerState.dismissCurrentTarget();
    triggerPanel->hide();
    // The cache is cleared so the next poll reads the windows afresh after the trigger.
    windowCache = {};
    if (onTrigger)
        onTrigger(*target);
}

} // namespace quillet
