/*
 * Answers accessibility calls from the fake desktop's window records, and applies moves, resizes,
 * minimising and raising to that desktop. Every call except isTrusted first goes through check,
 * which logs the call and then refuses it with an injected failure or, while the desktop has any
 * accessibility gap, with unavailable. Per-window calls go through checkWindow, which also refuses
 * a window the desktop no longer has. The two watches add observers to the desktop's shared
 * observer lists and filter each notice by window.
 */
#include "platform/fake/FakeAccessibility.h"

#include "platform/fake/FakeDesktop.h"

#include "platform/fake/CallText.h"

namespace quillet {

// Logging comes first, so a refused call still appears in the call log. An injected failure wins
// over the permission refusal, so a test can give a call its own error even while permission is
// missing.
Status FakeAccessibility::check(const std::string& entry, FakeCall name) const {
    desktop.record(entry);
    if (auto failure = desktop.injectedFailure(name))
        return std::unexpected(*failure);
    if (!desktop.accessibilityGaps().empty())
        return fail(ErrorCode::unavailable, "window control is not available");
    return {};
}

// Returns the desktop's record of the window as it stands at the call; the setters use it only as
// a check.
Result<FakeWindow> FakeAccessibility::checkWindow(const std::string& entry, FakeCall name,
                                                  WindowId window) const {
    if (auto checked = check(entry, name); !checked)
        return std::unexpected(checked.error());
    if (auto found = desktop.window(window))
        return *found;
    return fail(ErrorCode::notFound, "the window was closed");
}

// Cannot be made to fail: true exactly when the desktop lists no accessibility gaps.
bool FakeAccessibility::isTrusted() const {
    desktop.record("accessibility.isTrusted");
    return desktop.accessibilityGaps().empty();
}

Result<std::vector<WindowId>> FakeAccessibility::windows(ProcessId pid) {
    if (auto checked =
            check(callText("accessibility.windows", pid), FakeCall::accessibilityWindows);
        !checked)
        return std::unexpected(checked.error());
    // The running check follows the permission check, so without permission an application that
    // has quit reads as unavailable, not notFound.
    if (!desktop.isRunning(pid))
        return fail(ErrorCode::notFound, "the application has quit");
    std::vector<WindowId> ids;
    // Ids come in the desktop's own window order.
    for (const FakeWindow& w : desktop.windows())
        if (w.pid == pid && !w.isDesktopElement)
            ids.push_back(w.id);
    return ids;
}

Result<std::optional<WindowId>> FakeAccessibility::focusedWindow(ProcessId pid) {
    if (auto checked = check(callText("accessibility.focusedWindow", pid),
                             FakeCall::accessibilityFocusedWindow);
        !checked)
        return std::unexpected(checked.error());
    if (!desktop.isRunning(pid))
        return fail(ErrorCode::notFound, "the application has quit");
    // The active window answers only when it belongs to pid. Otherwise the first on-screen window
    // of pid in desktop order stands in, and when there is none the call succeeds with nothing.
    if (auto active = desktop.activeWindow())
        if (auto w = desktop.window(*active); w && w->pid == pid)
            return std::optional(*active);
    for (const FakeWindow& w : desktop.windows())
        if (w.pid == pid && w.isOnScreen())
            return std::optional(w.id);
    return std::optional<WindowId>();
}

Result<Point> FakeAccessibility::position(WindowId window) {
    auto checked = checkWindow(callText("accessibility.position", window),
                               FakeCall::accessibilityPosition, window);
    if (!checked)
        return std::unexpected(checked.error());
    return checked->frame.origin();
}

Result<Size> FakeAccessibility::size(WindowId window) {
    auto checked =
        checkWindow(callText("accessibility.size", window), FakeCall::accessibilitySize, window);
    if (!checked)
        return std::unexpected(checked.error());
    return checked->frame.size();
}

Status FakeAccessibility::setPosition(WindowId window, Point topLeft) {
    if (auto checked = checkWindow(callText("accessibility.setPosition", window, topLeft),
                                   FakeCall::accessibilitySetPosition, window);
        !checked)
        return std::unexpected(checked.error());
    desktop.moveWindow(window, topLeft);
    return {};
}

Status FakeAccessibility::setSize(WindowId window, Size size) {
    if (auto checked = checkWindow(callText("accessibility.setSize", window, size),
                                   FakeCall::accessibilitySetSize, window);
        !checked)
        return std::unexpected(checked.error());
    desktop.resizeWindow(window, size);
    return {};
}

Result<std::optional<std::string>> FakeAccessibility::title(WindowId window) {
    auto checked =
        checkWindow(callText("accessibility.title", window), FakeCall::accessibilityTitle, window);
    if (!checked)
        return std::unexpected(checked.error());
    return checked->title;
}

Result<bool> FakeAccessibility::isMinimized(WindowId window) {
    auto checked = checkWindow(callText("accessibility.isMinimized", window),
                               FakeCall::accessibilityIsMinimized, window);
    if (!checked)
        return std::unexpected(checked.error());
    return checked->isMinimized;
}

Status FakeAccessibility::setMinimized(WindowId window, bool minimized) {
    if (auto checked = checkWindow(callText("accessibility.setMinimized", window, minimized),
                                   FakeCall::accessibilitySetMinimized, window);
        !checked)
        return std::unexpected(checked.error());
    desktop.setWindowMinimized(window, minimized);
    return {};
}

Status FakeAccessibility::raise(WindowId window) {
    if (auto checked = checkWindow(callText("accessibility.raise", window),
                                   FakeCall::accessibilityRaise, window);
        !checked)
        return std::unexpected(checked.error());
    desktop.raiseWindow(window);
    return {};
}

Result<std::unique_ptr<Subscription>>
FakeAccessibility::observeDestruction(WindowId window, std::function<void()> onDestroyed) {
    if (auto checked = checkWindow(callText("accessibility.observeDestruction", window),
                                   FakeCall::accessibilityObserveDestruction, window);
        !checked)
        return std::unexpected(checked.error());
    // All watches share one destruction list, and each observer ignores notices for other windows.
    // An empty onDestroyed is never called.
    return desktop.destructionObservers().add(
        [window, onDestroyed = std::move(onDestroyed)](WindowId destroyed) {
            if (destroyed == window && onDestroyed)
                onDestroyed();
        });
}

Result<DesktopPlacementWatch> FakeAccessibility::observeDesktopPlacement(
    WindowId window, std::function<void(const WindowDesktopPlacement&)> onChange) {
    auto checked = checkWindow(callText("accessibility.observeDesktopPlacement", window),
                               FakeCall::accessibilityObserveDesktopPlacement, window);
    if (!checked)
        return std::unexpected(checked.error());
    const WindowDesktopPlacement placement = checked->desktopPlacement();
    // Only changes are told, as a window manager's property notices would.
    auto last = std::make_shared<WindowDesktopPlacement>(placement);
    // The last placement told sits behind a shared pointer because the lambda is not mutable, so a
    // captured value could not be updated. The lambda holds the desktop by reference, so the
    // desktop must outlive the subscription.
    auto subscription = desktop.placementObservers().add(
        [&desktop = desktop, window, last, onChange = std::move(onChange)](WindowId placed) {
            if (placed != window)
                return;
            const auto found = desktop.window(window);
            // A notice for a window that is gone, or whose placement equals the last one told, is
            // dropped. The first notice is therefore compared with the placement returned at the
            // start.
            if (!found || found->desktopPlacement() == *last)
                return;
            *last = found->desktopPlacement();
            if (onChange)
                onChange(*last);
        });
    // The starting placement goes back with the watch, since the observer reports only later
    // changes.
    return DesktopPlacementWatch{std::move(subscription), placement};
}

} // namespace quillet
