// WindowServer over the fake desktop: its windows, front to back.
#pragma once

#include "platform/WindowServer.h"

namespace quillet {

class FakeDesktop;

class FakeWindowServer final : public WindowServer {
public:
    explicit FakeWindowServer(FakeDesktop& desktop) : desktop(desktop) {}

    Result<std::vector<WindowInfo>> windowList(WindowListScope scope) override;
    Result<std::optional<WindowInfo>> windowInfo(WindowId id) override;
    Result<std::vector<WindowRecord>> shareableWindows(bool onScreenOnly) override;
    Result<std::optional<WindowRecord>> shareableWindow(WindowId id) override;
    // A fake window's icon is its own, or else its application's.
    std::vector<std::optional<PixelImage>> windowIcons(std::span<const WindowId> ids,
                                                       int pixelSize) override;
    std::vector<std::optional<WindowIdentity>>
    windowIdentities(std::span<const WindowId> ids) override;
    // Called inside the FakeDesktop call that changed the list, once per change.
    Result<std::unique_ptr<Subscription>>
    observeWindowListChanges(std::function<void()> onChange) override;

private:
    FakeDesktop& desktop;
};

} // namespace quillet
