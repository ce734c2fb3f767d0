// EventPoster over the fake desktop: forwarded scrolls are recorded in the call log.
#pragma once

#include "platform/EventPoster.h"
#include "platform/fake/FakeDesktop.h"

#include "platform/fake/CallText.h"

namespace quillet {

// Every call is recorded in the call log before any check, so a scroll that then fails still shows
// up there. An injected failure is returned before the closed-window check.
class FakeEventPoster final : public EventPoster {
public:
    explicit FakeEventPoster(FakeDesktop& desktop) : desktop(desktop) {}

    Status postScroll(WindowId window, Point location, ScrollDelta delta) override {
        // The delta is logged in Point form, horizontal then vertical.
        desktop.record(callText("eventPoster.postScroll", window, location,
                                Point{delta.horizontal, delta.vertical}));
        if (auto failure = desktop.injectedFailure(FakeCall::eventPosterPostScroll))
            return std::unexpected(*failure);
        // A window the desktop no longer knows counts as closed and gives notFound.
        if (!desktop.window(window))
            return fail(ErrorCode::notFound, "the window was closed");
        return {};
    }

private:
    FakeDesktop& desktop;
};

} // namespace quillet
