// Which of Quillet's own windows the fake desktop has covered, as the test sets it.
#pragma once

#include "platform/WindowCoverage.h"
#include "platform/fake/FakeDesktop.h"

#include <string>

namespace quillet {

class FakeWindowCoverage final : public WindowCoverage {
public:
    explicit FakeWindowCoverage(FakeDesktop& desktop) : desktop(desktop) {}

    std::unique_ptr<Subscription> watch(WindowId window,
                                        std::function<void(bool)> changed) override {
        desktop.record("windowCoverage.watch " + std::to_string(window));
        auto subscription =
            desktop.coverageObservers().add([window, changed](WindowId which, bool covered) {
                if (which == window)
                    changed(covered);
            });
        if (desktop.isWindowCovered(window))
            changed(true);
        return subscription;
    }

private:
    FakeDesktop& desktop;
};

} // namespace quillet
