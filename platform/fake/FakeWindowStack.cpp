/*
 * Lists the fake desktop's shown windows in the desktop's order, after recording the call and
 * returning any injected failure. Each entry carries its owner's name and bundle identifier when
 * the pid matches an application. Unlike the window server, it keeps override-redirect windows and
 * desktop elements. It drops only minimised windows and those neither on the current desktop nor
 * sticky.
 */
#include "platform/fake/FakeWindowStack.h"

#include "platform/fake/FakeDesktop.h"

namespace quillet {

Result<std::vector<StackedWindow>> FakeWindowStack::frontToBack() {
    desktop.record("windowStack.frontToBack");
    if (auto failure = desktop.injectedFailure(FakeCall::windowStackFrontToBack))
        return std::unexpected(*failure);
    std::vector<StackedWindow> stacked;
    for (const FakeWindow& w : desktop.windows()) {
        // Desktop elements show too; minimised windows and those of other desktops do not.
        if (w.isMinimized || (!w.isOnCurrentDesktop && !w.isSticky))
            continue;
        const auto owner = desktop.application(w.pid);
        stacked.push_back(StackedWindow{
            .id = w.id,
            .ownerPid = w.pid,
            .frame = w.frame,
            .clientFrame = w.clientFrame(),
            .type = w.type,
            .alpha = w.alpha,
            .title = w.title,
            .applicationName = owner ? std::optional(owner->name) : std::nullopt,
            .bundleIdentifier = owner ? owner->bundleIdentifier : std::nullopt,
        });
    }
    return stacked;
}

} // namespace quillet
