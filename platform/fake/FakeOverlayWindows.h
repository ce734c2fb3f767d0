// OverlayWindows over the fake desktop: areas and grabs are kept by its overlay hub, the
// snapshot is the desktop's windows painted back to front.
#pragma once

#include "platform/OverlayWindows.h"

namespace quillet {

class FakeDesktop;

class FakeOverlayWindows final : public OverlayWindows {
public:
    explicit FakeOverlayWindows(FakeDesktop& desktop) : desktop(desktop) {}

    Status setInputArea(WindowId window, const std::vector<Rect>& areas) override;
    Status setVisibleArea(WindowId window, const std::optional<std::vector<Rect>>& areas) override;
    Status grabInput(WindowId window) override;
    void releaseInput() override;
    Result<PixelImage> screenSnapshot(const Rect& rect) override;

private:
    FakeDesktop& desktop;
};

} // namespace quillet
