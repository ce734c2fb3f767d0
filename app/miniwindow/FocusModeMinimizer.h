// Focus mode's hold on the source window of one mini window: minimised 0.35 s after pinning,
// unless by then the mini window is hidden or closed or focus mode is off, and brought back
// when the mini window closes, unless it came forward by other means or is gone. Without a
// source window, or without window control, it does nothing. Main thread only.
#pragma once

#include "platform/WindowServer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quillet {

class DelayedTask;
class WindowActivator;

class FocusModeMinimizer {
public:
    static constexpr std::chrono::milliseconds delay{350};

    // `miniWindowVisible` says whether the mini window is on screen at the time of the
    // minimise. `activator` outlives this object.
    FocusModeMinimizer(WindowActivator& activator, std::optional<WindowRecord> source,
                       std::function<bool()> miniWindowVisible);
    FocusModeMinimizer(const FocusModeMinimizer&) = delete;
    FocusModeMinimizer& operator=(const FocusModeMinimizer&) = delete;
    ~FocusModeMinimizer();

    // Schedules the minimise anew when focus mode is on.
    void schedule();
    void cancel();
    bool isPending() const;

    // Focus mode minimised the source and nobody has brought it back yet.
    bool sourceWasMinimized() const { return minimized; }
    // The source came forward by other means, or is gone: there is nothing to bring back.
    void forgetMinimize() { minimized = false; }
    // Brings the source back if focus mode minimised it.
    void restore();

private:
    WindowActivator& activator;
    const std::optional<WindowRecord> source;
    std::function<bool()> miniWindowVisible;
    std::unique_ptr<DelayedTask> pending;
    bool minimized = false;
};

} // namespace quillet
