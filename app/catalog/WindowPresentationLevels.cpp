/*
 * Keeps each panel's level as a dynamic Qt property, and keeps a process-wide list of weak
 * pointers to panels in the order they were brought forward. orderFront updates that list, then
 * raises the higher-level visible panels again, so the single stay-on-top layer follows the
 * levels.
 */
#include "app/catalog/WindowPresentationLevels.h"

#include <QPointer>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace quillet {

namespace {

constexpr const char* levelProperty = "quilletWindowLevel";

// Panels in the order they were last brought to the front, oldest first.
std::vector<QPointer<QWidget>>& frontOrder() {
    static std::vector<QPointer<QWidget>> panels;
    return panels;
}

} // namespace

Qt::WindowFlags WindowPresentationLevels::panelFlags() {
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
           Qt::WindowDoesNotAcceptFocus;
}

Qt::WindowFlags WindowPresentationLevels::overlayFlags() {
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
           Qt::BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus;
}

void WindowPresentationLevels::setOverlayLevel(QWidget& overlay, int level) {
    // OR-ing keeps the flags the widget already has; setWindowFlags hides a visible widget, which
    // is why this must come before the first show.
    overlay.setWindowFlags(overlay.windowFlags() | overlayFlags());
    overlay.setProperty(levelProperty, level);
}

void WindowPresentationLevels::setLevel(QWidget& panel, int level) {
    panel.setWindowFlags(panel.windowFlags() | panelFlags());
    panel.setProperty(levelProperty, level);
}

std::optional<int> WindowPresentationLevels::level(const QWidget& panel) {
    const QVariant value = panel.property(levelProperty);
    if (!value.isValid())
        return std::nullopt;
    return value.toInt();
}

void WindowPresentationLevels::orderFront(QWidget& panel) {
    auto& order = frontOrder();
    // Drops destroyed panels and this panel's old entry, so the list holds each live panel once,
    // with the newest last.
    std::erase_if(order, [&](const QPointer<QWidget>& p) { return !p || p == &panel; });
    order.emplace_back(&panel);

    panel.show();
    panel.raise();
    const int own = level(panel).value_or(0);
    // Raising can run event handlers that bring other panels forward; walk a copy.
    const auto snapshot = order;
    for (const QPointer<QWidget>& other : snapshot) {
        // Panels without a level count as 0. Example: a mini window at 4 brought forward raises
        // the visible pin button at 101 again, but not previews at 3.
        if (other && other != &panel && other->isVisible() && level(*other).value_or(0) > own)
            other->raise();
    }
}

} // namespace quillet
