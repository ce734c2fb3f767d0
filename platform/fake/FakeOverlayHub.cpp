/*
 * Keeps, behind one mutex, each window's input area, its visible area and the single input grab.
 * The fake OverlayWindows service writes them and tests read them back. Each read returns a copy
 * taken while the lock is held.
 */
#include "platform/fake/FakeOverlayHub.h"

namespace quillet {

std::optional<std::vector<Rect>> FakeOverlayHub::inputArea(WindowId window) const {
    std::lock_guard lock(mutex);
    auto it = inputAreas.find(window);
    if (it == inputAreas.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::vector<Rect>> FakeOverlayHub::visibleArea(WindowId window) const {
    std::lock_guard lock(mutex);
    auto it = visibleAreas.find(window);
    if (it == visibleAreas.end())
        return std::nullopt;
    return it->second;
}

std::optional<WindowId> FakeOverlayHub::inputGrab() const {
    std::lock_guard lock(mutex);
    return grab;
}

void FakeOverlayHub::setInputArea(WindowId window, std::vector<Rect> areas) {
    std::lock_guard lock(mutex);
    inputAreas.insert_or_assign(window, std::move(areas));
}

// Passing nothing erases the entry, so visibleArea goes back to reporting nothing. An empty list
// is stored as an empty area, which is a different state.
void FakeOverlayHub::setVisibleArea(WindowId window, std::optional<std::vector<Rect>> areas) {
    std::lock_guard lock(mutex);
    if (areas)
        visibleAreas.insert_or_assign(window, std::move(*areas));
    else
        visibleAreas.erase(window);
}

void FakeOverlayHub::setInputGrab(std::optional<WindowId> window) {
    std::lock_guard lock(mutex);
    grab = window;
}

} // namespace quillet
