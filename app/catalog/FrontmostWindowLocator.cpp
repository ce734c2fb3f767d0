/*
 * Takes the frontmost application's process id and picks the first layer-0 window of that process
 * in the window server's on-screen list that meets the minimum size; a missing process or list
 * answers nothing.
 */
#include "app/catalog/FrontmostWindowLocator.h"

namespace quillet {

FrontmostWindowLocator::FrontmostWindowLocator(Workspace& workspace, WindowServer& windowServer)
    : workspace(workspace), windowServer(windowServer) {}

std::optional<WindowId> FrontmostWindowLocator::windowID() {
    const auto frontmost = workspace.frontmostApplication();
    // A process we cannot name cannot be matched to its windows.
    if (!frontmost || frontmost->pid <= 0 || frontmost->pid == workspace.ownProcessId())
        return std::nullopt;
    const auto windows = windowServer.windowList(WindowListScope::onScreen);
    if (!windows)
        return std::nullopt;
    // The list's own order decides: the first qualifying window is taken, not the largest.
    for (const WindowInfo& window : *windows) {
        if (window.layer == 0 && window.ownerPid == frontmost->pid &&
            window.frame.width >= minimumWidth && window.frame.height >= minimumHeight)
            return window.id;
    }
    return std::nullopt;
}

} // namespace quillet
