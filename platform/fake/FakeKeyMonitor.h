// KeyMonitor over the fake desktop's keyboard.
#pragma once

#include "platform/KeyMonitor.h"
#include "platform/fake/FakeDesktop.h"

namespace quillet {

class FakeKeyMonitor final : public KeyMonitor {
public:
    explicit FakeKeyMonitor(FakeDesktop& desktop) : desktop(desktop) {}

    // Fails with an injected failure, or with unavailable while the keyboard's monitor is switched
    // off. A started monitor then sees presses, releases and modifier changes.
    Result<std::unique_ptr<Subscription>>
    start(std::function<void(const KeyEvent&)> onEvent) override {
        return desktop.keyboard().startMonitor(std::move(onEvent));
    }

private:
    FakeDesktop& desktop;
};

} // namespace quillet
