// Watches one pinned source window for its end: the window being destroyed, or its
// application exiting. The destruction watch is bound only after a background lookup has
// confirmed that the window the accessibility service reports for the window's process is
// the pinned window, in the place the window server has it. The owner polls the flags
// (refreshBinding is cheap once bound). Main thread only; the lookup runs on the shared
// lookup worker and its answer is dropped if it arrives after stop().
#pragma once

#include "app/catalog/SerialWorker.h"
#include "core/geometry/Rect.h"
#include "core/sourcetracking/SourceWindowPresence.h"
#include "platform/Accessibility.h"
#include "platform/Subscription.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>

namespace quillet {

struct SourceWindowServices {
    WindowServer& windowServer;
    Accessibility& accessibility;
    Workspace& workspace;
    SerialWorker& worker;
};

class SourceWindowLifetimeMonitor {
public:
    // The whole lookup gives up after this long (an X server that does not answer must not
    // hold up the shared worker).
    static constexpr double searchBudgetSeconds = 0.1;

    SourceWindowLifetimeMonitor(const WindowRecord& target, SourceWindowServices services);
    SourceWindowLifetimeMonitor(const SourceWindowLifetimeMonitor&) = delete;
    SourceWindowLifetimeMonitor& operator=(const SourceWindowLifetimeMonitor&) = delete;
    ~SourceWindowLifetimeMonitor();

    // Starts a lookup when not bound, not stopped, none is running, the window has a
    // process, window control is allowed, and the window is on screen with usable bounds.
    void refreshBinding();
    // Unbinds for good; a lookup still running is ignored when it ends.
    void stop();

    const WindowId windowID;
    const std::optional<ProcessId> processID;

    // The window's process has exited (false when the window names no process).
    bool applicationTerminated() const { return processExited; }
    // The bound window was reported destroyed. Never cleared.
    bool destructionConfirmed() const { return destroyed; }
    bool isBound() const { return destructionWatch != nullptr; }
    bool isStopped() const { return stopped; }

    // From the flags above and whether the window server still lists the window.
    SourceWindowPresence presence();
    // The same, from whether it listed the window in a lookup the caller has just made.
    SourceWindowPresence presence(bool listed) const;

private:
    void bind(WindowId window, Rect searchedBounds);

    SourceWindowServices services;
    std::unique_ptr<Subscription> exitWatch;
    std::unique_ptr<Subscription> destructionWatch;
    std::optional<WindowId> boundWindow;
    bool processExited = false;
    bool destroyed = false;
    bool bindingInFlight = false;
    bool stopped = false;
    std::int64_t generation = 0;
    // Receives the lookups' answers; answers for a destroyed monitor are dropped with it.
    QObject lookupReceiver;
};

} // namespace quillet
