/*
 * Tracks whether a pinned window's process has exited and whether the window itself was destroyed.
 * The constructor watches for the process exit and tries a first binding. refreshBinding sends
 * findElement to the serial worker; its answer returns to the main thread, where bind checks the
 * bounds again before subscribing to destruction. A generation counter, bumped by stop, discards
 * answers that arrive afterwards. presence combines the two flags with whether the window server
 * still lists the window.
 */
#include "app/sourcetracking/SourceWindowLifetimeMonitor.h"

#include "app/sourcetracking/SourceWindowGeometry.h"
#include "core/sourcetracking/SourceWindowBounds.h"

#include <algorithm>
#include <chrono>

namespace quillet {

namespace {

// A missing owner, or a pid of zero or below, gives no process, which rules out both the exit
// watch and binding.
std::optional<ProcessId> processOf(const WindowRecord& target) {
    if (target.owningApplication && target.owningApplication->pid > 0)
        return target.owningApplication->pid;
    return std::nullopt;
}

// The window to watch, if the accessibility service and the window server agree that the
// pinned window belongs to the process and sits at `bounds`. On this platform an
// accessibility element is the window id itself, so two identical windows stacked on each
// other are still told apart. Runs on the worker; reads nothing but its arguments.
std::optional<WindowId> findElement(Accessibility& accessibility, WindowServer& windowServer,
                                    ProcessId pid, WindowId window, Rect bounds) {
    using Clock = std::chrono::steady_clock;
    // The budget is converted to the clock's own duration: 0.1 gives a deadline 100 ms after the
    // lookup starts.
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                           SourceWindowLifetimeMonitor::searchBudgetSeconds));
    const auto timeLeft = [&] { return Clock::now() < deadline; };

    const auto windows = accessibility.windows(pid);
    // Each accessibility call is followed by a deadline check, so the lookup gives up after the
    // first call that runs past the budget.
    if (!windows || std::ranges::find(*windows, window) == windows->end() || !timeLeft())
        return std::nullopt;
    const auto position = accessibility.position(window);
    if (!position || !timeLeft())
        return std::nullopt;
    const auto size = accessibility.size(window);
    if (!size || !areWindowBoundsNear(Rect::from(*position, *size), bounds) || !timeLeft())
        return std::nullopt;
    const auto listed = SourceWindowGeometry::windowInfo(windowServer, window);
    // The window server's entry must also name the same process and lie near the searched bounds;
    // this last step has no deadline check after it.
    if (!listed || listed->ownerPid != pid || !areWindowBoundsNear(listed->frame, bounds))
        return std::nullopt;
    return window;
}

} // namespace

SourceWindowLifetimeMonitor::SourceWindowLifetimeMonitor(const WindowRecord& target,
                                                         SourceWindowServices services)
    : windowID(target.id), processID(processOf(target)), services(services) {
    if (processID) {
        auto watch = services.workspace.observeExit(*processID, [this] { processExited = true; });
        // A notFound error means the process is already gone, so it counts as exited; any other
        // error leaves the process unwatched and the flag false.
        if (watch)
            exitWatch = std::move(*watch);
        else if (watch.error().code == ErrorCode::notFound)
            processExited = true;
    }
    // Binding is tried at once; the owner's later refreshBinding calls retry while the window is
    // unbound.
    refreshBinding();
}

SourceWindowLifetimeMonitor::~SourceWindowLifetimeMonitor() {
    stop();
}

void SourceWindowLifetimeMonitor::refreshBinding() {
    // Also returns while a lookup is out, so at most one runs per monitor at a time.
    if (stopped || isBound() || bindingInFlight || !processID ||
        !services.accessibility.isTrusted())
        return;
    const auto entry = SourceWindowGeometry::windowInfo(services.windowServer, windowID);
    if (!entry || !entry->isOnScreen)
        return;
    const auto bounds = usableWindowBounds(entry->frame);
    if (!bounds)
        return;

    bindingInFlight = true;
    // The generation at submission; stop increments it, so an answer that arrives later sees a
    // mismatch and is dropped.
    const std::int64_t started = generation;
    services.worker.submit(
        &lookupReceiver,
        [&accessibility = services.accessibility, &windowServer = services.windowServer,
         pid = *processID, window = windowID,
         b = *bounds] { return findElement(accessibility, windowServer, pid, window, b); },
        [this, started, b = *bounds](std::optional<WindowId> found) {
            // Runs on the main thread through lookupReceiver; a dropped answer leaves
            // bindingInFlight set.
            if (stopped || generation != started)
                return;
            bindingInFlight = false;
            // Nothing found leaves the monitor unbound, so a later refreshBinding may try again.
            if (found)
                bind(*found, b);
        });
}

void SourceWindowLifetimeMonitor::bind(WindowId window, Rect searchedBounds) {
    // The window may have moved or gone while the lookup ran.
    const auto entry = SourceWindowGeometry::windowInfo(services.windowServer, window);
    if (!entry)
        return;
    const auto bounds = usableWindowBounds(entry->frame);
    // The bounds must still be near those searched; otherwise nothing is bound and a later refresh
    // retries.
    if (!bounds || !areWindowBoundsNear(*bounds, searchedBounds))
        return;
    auto watch = services.accessibility.observeDestruction(window, [this, window] {
        // The boundWindow check ignores a callback arriving after unbinding or for another window.
        if (!stopped && boundWindow == window)
            destroyed = true;
    });
    // Any other error leaves the monitor unbound, so refreshBinding may retry.
    if (!watch) {
        // Already destroyed between the lookup and now: that is the answer.
        if (watch.error().code == ErrorCode::notFound)
            destroyed = true;
        return;
    }
    // Set only once the watch exists, so isBound and boundWindow agree.
    boundWindow = window;
    destructionWatch = std::move(*watch);
}

void SourceWindowLifetimeMonitor::stop() {
    stopped = true;
    // Answers from lookups submitted before this point are now ignored.
    ++generation;
    destructionWatch.reset();
    boundWindow.reset();
    // Ends both watches; flags already set stay set.
    exitWatch.reset();
}

SourceWindowPresence SourceWindowLifetimeMonitor::presence() {
    // Makes one window server lookup per call.
    return presence(SourceWindowGeometry::windowInfo(services.windowServer, windowID).has_value());
}

SourceWindowPresence SourceWindowLifetimeMonitor::presence(bool listed) const {
    return resolveSourceWindowPresence(processExited, destroyed, listed);
}

} // namespace quillet
