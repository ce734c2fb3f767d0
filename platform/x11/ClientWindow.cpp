/*
 * Derives window-list facts from the fields of one ClientWindow without any X calls. frame adds
 * the X border and the decoration extents around the client rectangle. isOnScreen, layer and the
 * application and identity getters each read the fields and return what they show. info and record
 * gather these results into the two shapes the window list uses.
 */
#include "platform/x11/ClientWindow.h"

namespace quillet {

Rect ClientWindow::frame() const {
    const double b = borderWidth;
    // Each side grows by the border and its own extent. For example, a client at (100,50) of size
    // 800x600, with border 1 and extents left 2, right 2, top 30 and bottom 2, gives (97,19) of
    // size 806x634.
    return {clientRect.x - b - frameExtents.left, clientRect.y - b - frameExtents.top,
            clientRect.width + 2 * b + frameExtents.left + frameExtents.right,
            clientRect.height + 2 * b + frameExtents.top + frameExtents.bottom};
}

bool ClientWindow::isOnScreen(std::optional<std::uint32_t> currentDesktop) const {
    // Not being viewable, or being hidden, wins over stickiness and desktop matching.
    if (!isViewable || isHidden) {
        return false;
    }
    // A missing current desktop or window desktop counts as on screen, rather than off.
    if (isSticky || !currentDesktop || !desktop || *desktop == allDesktops) {
        return true;
    }
    return *desktop == *currentDesktop;
}

int ClientWindow::layer() const {
    switch (kind) {
    case WindowKind::normal:
    case WindowKind::dialog:
    case WindowKind::utility:
        return windowLayer::normal;
    case WindowKind::desktop:
        return windowLayer::desktop;
    case WindowKind::toolbar:
    case WindowKind::menu:
    case WindowKind::splash:
        return windowLayer::floating;
    case WindowKind::dock:
        return windowLayer::dock;
    case WindowKind::notification:
        return windowLayer::notification;
    case WindowKind::dropdownMenu:
    case WindowKind::popupMenu:
    case WindowKind::combo:
        return windowLayer::popUpMenu;
    case WindowKind::tooltip:
        return windowLayer::tooltip;
    case WindowKind::dnd:
        return windowLayer::dragging;
    }
    // Reached only for a value outside the listed enumerators.
    return windowLayer::normal;
}

std::optional<std::string> ClientWindow::applicationName() const {
    if (wmClass) {
        return wmClass;
    }
    return processName;
}

std::optional<std::string> ClientWindow::bundleIdentifier() const {
    if (desktopFileId) {
        return desktopFileId;
    }
    if (wmClass) {
        return wmClass;
    }
    return wmInstance;
}

std::optional<ApplicationRecord> ClientWindow::application() const {
    auto name = applicationName();
    if (!name) {
        return std::nullopt;
    }
    // pid may be 0 here when the window names no local process.
    return ApplicationRecord{pid, std::move(*name), bundleIdentifier()};
}

WindowIdentity ClientWindow::identity() const {
    return {.desktopFileId = desktopFileId.value_or(""),
            .instanceName = wmInstance.value_or(""),
            .className = wmClass.value_or(""),
            .role = role.value_or(""),
            .title = title.value_or("")};
}

WindowInfo ClientWindow::info(std::optional<std::uint32_t> currentDesktop) const {
    // The fields are given in WindowInfo's positional order, so this list must follow that
    // struct's field order.
    return WindowInfo{id,        frame(), isOnScreen(currentDesktop), layer(),
                      opacity,   pid,     applicationName(),          title,
                      clientRect};
}

WindowRecord ClientWindow::record(std::optional<std::uint32_t> currentDesktop) const {
    return WindowRecord{id, frame(), title, application(), isOnScreen(currentDesktop)};
}

} // namespace quillet
