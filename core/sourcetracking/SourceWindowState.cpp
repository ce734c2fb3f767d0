/*
 * Works out the source window's state from the window manager's placement and gives the mark text
 * for each state.
 */
#include "core/sourcetracking/SourceWindowState.h"

namespace quillet {

SourceWindowState sourceWindowState(const WindowDesktopPlacement& placement) {
    if (placement.isMinimized)
        return SourceWindowState::minimized;
    // Sticky, every-desktop, or an unknown window or current desktop all count as here. A window
    // on desktop 2 while desktop 0 is shown is on another desktop.
    const bool here = placement.isSticky || !placement.desktop || !placement.currentDesktop ||
                      *placement.desktop == everyDesktop ||
                      *placement.desktop == *placement.currentDesktop;
    if (!here)
        return SourceWindowState::onAnotherDesktop;
    // Iconic is read only after the desktop test, so an iconic window on another desktop reports
    // onAnotherDesktop.
    return placement.isIconic ? SourceWindowState::minimized : SourceWindowState::live;
}

std::optional<LocalizedMessage> sourceStateMark(SourceWindowState state) {
    switch (state) {
    case SourceWindowState::live:
        return std::nullopt;
    case SourceWindowState::minimized:
        return message("已最小化");
    case SourceWindowState::onAnotherDesktop:
        return message("在其他桌面");
    }
    return std::nullopt;
}

} // namespace quillet
