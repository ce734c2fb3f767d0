/*
 * Answers window-server queries from the fake desktop's windows. Each FakeWindow becomes a
 * WindowInfo, or a WindowRecord for the shareable calls, with its owner looked up by pid. Fallible
 * calls record first, then return any injected failure, then check state. Override-redirect
 * windows are hidden from all four list and lookup calls. Desktop elements are hidden only from
 * the shareable calls, which also refuse while any screen-capture gap exists. Icons and identities
 * never fail and give one entry per requested id.
 */
#include "platform/fake/FakeWindowServer.h"

#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakePictures.h"

#include "platform/fake/CallText.h"

namespace quillet {

namespace {

// The owner is looked up by pid each time. An application missing from the desktop leaves the name
// absent instead of failing.
WindowInfo infoOf(const FakeWindow& w, const FakeDesktop& desktop) {
    const auto owner = desktop.application(w.pid);
    return WindowInfo{w.id, w.frame, w.isOnScreen(), w.layer, w.alpha, w.pid,
                      owner ? std::optional(owner->name) : std::nullopt, w.title,
                      // Fake windows have no decorations: the picture is the whole frame.
                      w.frame};
}

// Uses the same owner lookup as infoOf, but carries pid, name and bundle identifier. The window
// stays listed even when no application matches.
WindowRecord recordOf(const FakeWindow& w, const FakeDesktop& desktop) {
    std::optional<ApplicationRecord> owner;
    if (auto app = desktop.application(w.pid))
        owner = ApplicationRecord{app->pid, app->name, app->bundleIdentifier};
    return WindowRecord{w.id, w.frame, w.title, owner, w.isOnScreen()};
}

} // namespace

Result<std::vector<WindowInfo>> FakeWindowServer::windowList(WindowListScope scope) {
    desktop.record(scope == WindowListScope::onScreen ? "windowServer.windowList onScreen"
                                                      : "windowServer.windowList all");
    if (auto failure = desktop.injectedFailure(FakeCall::windowServerWindowList))
        return std::unexpected(*failure);
    std::vector<WindowInfo> list;
    // Follows the order of desktop.windows(), so the result keeps the desktop's order.
    for (const FakeWindow& w : desktop.windows())
        if (!w.isOverrideRedirect && (scope == WindowListScope::all || w.isOnScreen()))
            list.push_back(infoOf(w, desktop));
    return list;
}

Result<std::optional<WindowInfo>> FakeWindowServer::windowInfo(WindowId id) {
    desktop.record(callText("windowServer.windowInfo", id));
    if (auto failure = desktop.injectedFailure(FakeCall::windowServerWindowInfo))
        return std::unexpected(*failure);
    // A missing id and an override-redirect window both give an empty optional rather than an
    // error, so callers cannot tell them apart.
    if (auto w = desktop.window(id); w && !w->isOverrideRedirect)
        return std::optional(infoOf(*w, desktop));
    return std::optional<WindowInfo>();
}

Result<std::vector<WindowRecord>> FakeWindowServer::shareableWindows(bool onScreenOnly) {
    desktop.record(onScreenOnly ? "windowServer.shareableWindows onScreen"
                                : "windowServer.shareableWindows all");
    if (auto failure = desktop.injectedFailure(FakeCall::windowServerShareableWindows))
        return std::unexpected(*failure);
    // Checked after the injected failure, so an injected error wins over the permission error.
    if (!desktop.screenCaptureGaps().empty())
        return fail(ErrorCode::permissionDenied, "screen capture is not available");
    std::vector<WindowRecord> list;
    for (const FakeWindow& w : desktop.windows())
        if (!w.isDesktopElement && !w.isOverrideRedirect && (!onScreenOnly || w.isOnScreen()))
            list.push_back(recordOf(w, desktop));
    return list;
}

Result<std::optional<WindowRecord>> FakeWindowServer::shareableWindow(WindowId id) {
    desktop.record(callText("windowServer.shareableWindow", id));
    if (auto failure = desktop.injectedFailure(FakeCall::windowServerShareableWindow))
        return std::unexpected(*failure);
    if (!desktop.screenCaptureGaps().empty())
        return fail(ErrorCode::permissionDenied, "screen capture is not available");
    if (auto w = desktop.window(id); w && !w->isDesktopElement && !w->isOverrideRedirect)
        return std::optional(recordOf(*w, desktop));
    return std::optional<WindowRecord>();
}

std::vector<std::optional<PixelImage>> FakeWindowServer::windowIcons(std::span<const WindowId> ids,
                                                                     int pixelSize) {
    desktop.record(callText("windowServer.windowIcons", ids.size(), pixelSize));
    std::vector<std::optional<PixelImage>> icons;
    for (const WindowId id : ids) {
        const auto window = desktop.window(id);
        const auto app = window ? desktop.application(window->pid) : std::nullopt;
        // The window's own colour wins, then its application's. A window without a colour whose
        // app has one gets a solid square of the app's colour, pixelSize on each side.
        const auto colour = window && window->iconColour ? window->iconColour
                            : app                        ? app->iconColour
                                                         : std::nullopt;
        // A size of zero or less gives no icon even when a colour exists, and the result still
        // keeps one slot per id.
        if (colour && pixelSize > 0)
            icons.emplace_back(solidPicture(pixelSize, pixelSize, *colour));
        else
            icons.emplace_back();
    }
    return icons;
}

std::vector<std::optional<WindowIdentity>>
FakeWindowServer::windowIdentities(std::span<const WindowId> ids) {
    desktop.record(callText("windowServer.windowIdentities", ids.size()));
    std::vector<std::optional<WindowIdentity>> identities;
    for (const WindowId id : ids) {
        // Unknown ids keep their slot as an empty entry, so results line up with ids by index.
        if (const auto window = desktop.window(id))
            identities.emplace_back(window->identity());
        else
            identities.emplace_back();
    }
    return identities;
}

Result<std::unique_ptr<Subscription>>
FakeWindowServer::observeWindowListChanges(std::function<void()> onChange) {
    desktop.record("windowServer.observeWindowListChanges");
    if (auto failure = desktop.injectedFailure(FakeCall::windowServerObserveWindowListChanges))
        return std::unexpected(*failure);
    // The callback is handed unfiltered to the desktop's window-list observers.
    return desktop.windowListObservers().add(std::move(onChange));
}

} // namespace quillet
