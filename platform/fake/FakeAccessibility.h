// Accessibility over the fake desktop: reads and changes its windows. Refused while the
// desktop's accessibility permission is refused.
#pragma once

#include "platform/Accessibility.h"
#include "platform/fake/FakeCall.h"
#include "platform/fake/FakeDesktop.h"

namespace quillet {

class FakeAccessibility final : public Accessibility {
public:
    explicit FakeAccessibility(FakeDesktop& desktop) : desktop(desktop) {}

    bool isTrusted() const override;
    Result<std::vector<WindowId>> windows(ProcessId pid) override;
    Result<std::optional<WindowId>> focusedWindow(ProcessId pid) override;
    Result<Point> position(WindowId window) override;
    Result<Size> size(WindowId window) override;
    Status setPosition(WindowId window, Point topLeft) override;
    Status setSize(WindowId window, Size size) override;
    Result<std::optional<std::string>> title(WindowId window) override;
    Result<bool> isMinimized(WindowId window) override;
    Status setMinimized(WindowId window, bool minimized) override;
    Status raise(WindowId window) override;
    Result<std::unique_ptr<Subscription>>
    observeDestruction(WindowId window, std::function<void()> onDestroyed) override;
    Result<DesktopPlacementWatch>
    observeDesktopPlacement(WindowId window,
                            std::function<void(const WindowDesktopPlacement&)> onChange) override;

private:
    // Records the call and answers the refusals every call shares: an injected failure,
    // no permission, or (for a window) a window that is gone.
    Status check(const std::string& entry, FakeCall name) const;
    Result<FakeWindow> checkWindow(const std::string& entry, FakeCall name, WindowId window) const;

    FakeDesktop& desktop;
};

} // namespace quillet
