/*
 * Resolves a window record to its running application and accessibility element, and uses that
 * pair to bring the window forward, fit it or minimise it. activate and minimize both begin with
 * accessibilityContext and do nothing when it is empty. fit takes the element directly.
 */
#include "app/activation/WindowActivator.h"

#include "core/geometry/CoordinateSpaces.h"

#include <algorithm>

namespace quillet {

WindowActivator::WindowActivator(Accessibility& accessibility, Workspace& workspace,
                                 Screens& screens)
    : accessibility(accessibility), workspace(workspace), screens(screens) {}

std::optional<AccessibilityContext>
WindowActivator::accessibilityContext(const WindowRecord& window) {
    // Checked in order: window control, an owner, the owner still running, and the element still
    // listed.
    if (!accessibility.isTrusted() || !window.owningApplication)
        return std::nullopt;
    auto application = workspace.application(window.owningApplication->pid);
    if (!application)
        return std::nullopt;
    const auto windows = accessibility.windows(application->pid);
    if (!windows || std::ranges::find(*windows, window.id) == windows->end())
        return std::nullopt;
    return AccessibilityContext{std::move(*application), window.id};
}

void WindowActivator::fit(WindowId window, const Rect& rect) {
    if (screens.screens().empty())
        return;
    // The bottom-left based rectangle is converted with the primary screen's maximum Y before
    // anything moves.
    const Rect target = windowServerRectFromScreen(rect, screens.primaryMaxY());
    (void)accessibility.setPosition(window, target.origin());
    (void)accessibility.setSize(window, target.size());
}

bool WindowActivator::activate(const WindowRecord& window, std::optional<Rect> target) {
    const auto context = accessibilityContext(window);
    if (!context)
        return false;
    (void)workspace.activate(context->runningApplication.pid);
    (void)accessibility.setMinimized(context->window, false);
    if (target)
        fit(context->window, *target);
    (void)accessibility.raise(context->window);
    return true;
}

bool WindowActivator::minimize(const WindowRecord& window) {
    const auto context = accessibilityContext(window);
    // Short-circuits: without a context, false is returned with no request made.
    return context && accessibility.setMinimized(context->window, true).has_value();
}

} // namespace quillet
