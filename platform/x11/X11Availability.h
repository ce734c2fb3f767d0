// The availability report on X11, kept current by a watch thread with a connection of its
// own. It watches the selections that a window manager (WM_S<n>) and a compositing manager
// (_NET_WM_CM_S<n>) own, through XFixes; the root's EWMH support properties; the window
// manager's check window; and the connection itself. After a change it reads the facts again
// (X11DesktopFacts.h) and, when the report changed, tells the observers on the main thread.
#pragma once

#include "core/common/Result.h"
#include "platform/Availability.h"
#include "platform/linux/WatchThread.h"

#include <memory>
#include <string>
#include <vector>

namespace quillet {

class X11Availability final : public Availability {
public:
    // Opens its connection to `displayName` (empty: $DISPLAY), reads the facts now and starts
    // watching; unavailable when no X server answers. Until setServices() the report names
    // every service as not made.
    static Result<std::unique_ptr<X11Availability>>
    start(const std::string& displayName, bool waylandSession, PostToMainThread post);
    X11Availability(const X11Availability&) = delete;
    X11Availability& operator=(const X11Availability&) = delete;
    ~X11Availability() override;

    // The services the platform made, and why it could not make others that the desktop
    // offers. Main thread.
    void setServices(std::vector<PlatformService> existing, std::vector<AvailabilityGap> startGaps);

    // Also safe off the main thread: window control reads it on the lookup worker.
    AvailabilityReport report() const override;
    std::unique_ptr<Subscription> observeChanges(std::function<void()> onChange) override;

private:
    struct State;
    X11Availability(std::shared_ptr<State> state, std::unique_ptr<WatchThread> thread);

    std::shared_ptr<State> state;
    std::unique_ptr<WatchThread> thread;
};

} // namespace quillet
