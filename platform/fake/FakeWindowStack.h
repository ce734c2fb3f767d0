// WindowStack over the fake desktop: every window it shows (desktop elements and popups
// included), front to back.
#pragma once

#include "platform/WindowStack.h"

namespace quillet {

class FakeDesktop;

class FakeWindowStack final : public WindowStack {
public:
    explicit FakeWindowStack(FakeDesktop& desktop) : desktop(desktop) {}

    Result<std::vector<StackedWindow>> frontToBack() override;

private:
    FakeDesktop& desktop;
};

} // namespace quillet
