// Screens over the fake desktop: its configurable displays and pointer.
#pragma once

#include "platform/Screens.h"
#include "platform/fake/FakeDesktop.h"

namespace quillet {

// Each query is recorded on the desktop before it is answered from the desktop's current screens
// and pointer. A test can therefore check both the answers and which calls were made.
class FakeScreens final : public Screens {
public:
    explicit FakeScreens(FakeDesktop& desktop) : desktop(desktop) {}

    std::vector<Screen> screens() const override {
        desktop.record("screens.screens");
        return desktop.screens();
    }
    std::optional<Screen> mainScreen() const override {
        desktop.record("screens.mainScreen");
        return desktop.mainScreen();
    }
    double primaryMaxY() const override {
        desktop.record("screens.primaryMaxY");
        return desktop.primaryMaxY();
    }
    std::optional<Point> pointerLocation() const override {
        desktop.record("screens.pointerLocation");
        return desktop.pointerLocation();
    }
    // Recorded like the queries. The callback joins the desktop's screen observer list, and the
    // returned Subscription is the handle for that entry.
    std::unique_ptr<Subscription> observeChanges(std::function<void()> onChange) override {
        desktop.record("screens.observeChanges");
        return desktop.screenObservers().add(std::move(onChange));
    }

private:
    FakeDesktop& desktop;
};

} // namespace quillet
