// FloatingPanels over the fake desktop: each configured panel is recorded in the call log.
#pragma once

#include "platform/FloatingPanels.h"
#include "platform/fake/CallText.h"
#include "platform/fake/FakeDesktop.h"

namespace quillet {

class FakeFloatingPanels final : public FloatingPanels {
public:
    explicit FakeFloatingPanels(FakeDesktop& desktop) : desktop(desktop) {}

    Status configurePanel(WindowId window) override {
        desktop.record(callText("floatingPanels.configurePanel", window));
        if (auto failure = desktop.injectedFailure(FakeCall::floatingPanelsConfigurePanel))
            return std::unexpected(*failure);
        return {};
    }

private:
    FakeDesktop& desktop;
};

} // namespace quillet
