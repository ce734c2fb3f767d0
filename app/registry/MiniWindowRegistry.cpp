/*
 * Owns the pins (window and region) and the waiting pins in two vectors and keeps those vectors
 * consistent as controllers close themselves. add wires each controller's onClose back to remove
 * with its own key and pointer, and waiting pins get an equivalent erase by identity and pointer.
 * Lookups hand out raw pointers that stay owned here, while takeWaitingPin moves ownership out and
 * unhooks onClose. Every change ends in changed(), which forwards to onChanged.
 */
#include "app/registry/MiniWindowRegistry.h"

#include "app/preview/PreviewWindowController.h"

#include <algorithm>
#include <utility>

namespace quillet {

namespace {

// The key's alternative decides the kind: WindowId means a window pin and QUuid means a region
// pin.
bool isWindowPin(const MiniWindowRegistry::Key& key) {
    return std::holds_alternative<WindowId>(key);
}

} // namespace

MiniWindowRegistry::~MiniWindowRegistry() {
    // closeAll empties both vectors before closing, so the onClose callbacks fired during
    // destruction find nothing to erase.
    closeAll();
}

FloatingWindowController& MiniWindowRegistry::addWindowPin(WindowId id, ControllerPtr controller) {
    // No duplicate check is made here. A second pin with the same id is appended, and windowPin
    // returns the earlier one.
    return add(id, std::move(controller));
}

FloatingWindowController& MiniWindowRegistry::addRegionPin(ControllerPtr controller) {
    // A fresh random key per region pin means two region pins never share a key.
    return add(QUuid::createUuid(), std::move(controller));
}

FloatingWindowController& MiniWindowRegistry::add(Key key, ControllerPtr controller) {
    // The raw pointer is taken before the move. It stays valid because the heap object itself does
    // not move into the vector, only its owner does.
    FloatingWindowController* raw = controller.get();
    // The registry closes what it still holds before it goes, so it outlives every call.
    controller->onClose = [this, key, raw] { remove(key, raw); };
    pins.push_back({std::move(key), std::move(controller)});
    // The notification comes after the push, so listeners already see the new entry.
    changed();
    return *raw;
}

WaitingPinController& MiniWindowRegistry::addWaitingPin(std::string identity,
                                                        WaitingPinPtr controller) {
    WaitingPinController* raw = controller.get();
    // Matching on both identity and pointer removes only this controller's entry. notification is
    // sent only if something was erased, so a close after closeAll stays silent.
    controller->onClose = [this, identity, raw] {
        const auto removed = std::erase_if(waiting, [&](const WaitingEntry& entry) {
            return entry.identity == identity && entry.controller.get() == raw;
        });
        if (removed)
            changed();
    };
    waiting.push_back({std::move(identity), std::move(controller)});
    changed();
    return *raw;
}

MiniWindowRegistry::WaitingPinPtr MiniWindowRegistry::takeWaitingPin(const std::string& identity) {
    const auto found = std::ranges::find_if(
        waiting, [&](const WaitingEntry& entry) { return entry.identity == identity; });
    if (found == waiting.end())
        return nullptr;
    WaitingPinPtr taken = std::move(found->controller);
    waiting.erase(found);
    // The caller now owns the controller, so its close must no longer erase from this registry.
    taken->onClose = nullptr;
    changed();
    return taken;
}

WaitingPinController* MiniWindowRegistry::waitingPin(const std::string& identity) const {
    const auto found = std::ranges::find_if(
        waiting, [&](const WaitingEntry& entry) { return entry.identity == identity; });
    // A non-owning pointer; the first entry with that identity wins.
    return found == waiting.end() ? nullptr : found->controller.get();
}

std::vector<std::pair<std::string, WaitingPinController*>> MiniWindowRegistry::waitingPins() const {
    std::vector<std::pair<std::string, WaitingPinController*>> result;
    for (const WaitingEntry& entry : waiting)
        result.emplace_back(entry.identity, entry.controller.get());
    return result;
}

void MiniWindowRegistry::changed() const {
    // An unset onChanged makes every change silent.
    if (onChanged)
        onChanged();
}

void MiniWindowRegistry::remove(const Key& key, const FloatingWindowController* controller) {
    // Only this controller's own entry: the window may have been pinned again meanwhile.
    const auto removed = std::erase_if(pins, [&](const Entry& entry) {
        return entry.key == key && entry.controller.get() == controller;
    });
    if (removed)
        changed();
}

FloatingWindowController* MiniWindowRegistry::windowPin(WindowId id) const {
    // Comparing against the variant matches only the WindowId alternative holding an equal id.
    const Key key = id;
    const auto found =
        std::ranges::find_if(pins, [&](const Entry& entry) { return entry.key == key; });
    return found == pins.end() ? nullptr : found->controller.get();
}

std::vector<std::pair<MiniWindowRegistry::Key, FloatingWindowController*>>
MiniWindowRegistry::entries() const {
    std::vector<std::pair<Key, FloatingWindowController*>> result;
    // Two passes, window pins and then region pins, each keep insertion order. For example, [R1,
    // W1, R2, W2] lists as [W1, W2, R1, R2].
    for (bool windowPins : {true, false})
        for (const Entry& entry : pins)
            if (isWindowPin(entry.key) == windowPins)
                result.emplace_back(entry.key, entry.controller.get());
    return result;
}

std::vector<FloatingWindowController*> MiniWindowRegistry::all() const {
    std::vector<FloatingWindowController*> result;
    // Built from entries() so both listings share one order.
    for (const auto& [key, controller] : entries())
        result.push_back(controller);
    return result;
}

std::vector<FloatingWindowController*> MiniWindowRegistry::windowPins() const {
    std::vector<FloatingWindowController*> result;
    for (const Entry& entry : pins)
        if (isWindowPin(entry.key))
            result.push_back(entry.controller.get());
    return result;
}

std::vector<FloatingWindowController*> MiniWindowRegistry::regionPins() const {
    std::vector<FloatingWindowController*> result;
    for (const Entry& entry : pins)
        if (!isWindowPin(entry.key))
            result.push_back(entry.controller.get());
    return result;
}

std::vector<Rect> MiniWindowRegistry::panelFrames() const {
    std::vector<Rect> frames;
    for (const FloatingWindowController* controller : all())
        frames.push_back(controller->panelFrame());
    for (const WaitingEntry& entry : waiting)
        frames.push_back(entry.controller->panelFrame());
    return frames;
}

// Three groups in turn: panels, then previews of the pins that have one, then waiting pins. Two
// pins where only the second has a preview, plus one waiting pin, give [panel1, panel2, preview2,
// waiting].
std::vector<WindowId> MiniWindowRegistry::panelWindows() const {
    std::vector<WindowId> windows;
    const auto controllers = all();
    for (const FloatingWindowController* controller : controllers)
        windows.push_back(controller->panelWindowId());
    for (const FloatingWindowController* controller : controllers)
        if (const PreviewWindowController* preview = controller->preview())
            windows.push_back(preview->windowId());
    for (const WaitingEntry& entry : waiting)
        windows.push_back(entry.controller->panelWindowId());
    return windows;
}

void MiniWindowRegistry::closeAll() {
    // The vectors are emptied before any close, so onClose re-entering remove or erase_if finds
    // nothing and cannot disturb these loops.
    std::vector<Entry> closing = std::exchange(pins, {});
    std::vector<WaitingEntry> closingWaiting = std::exchange(waiting, {});
    // A stable partition puts window pins first without reordering either kind, matching all().
    std::ranges::stable_partition(closing,
                                  [](const Entry& entry) { return isWindowPin(entry.key); });
    for (const Entry& entry : closing)
        entry.controller->close();
    for (const WaitingEntry& entry : closingWaiting)
        entry.controller->close();
    // One notification for the whole batch, and none when the registry was already empty. The
    // local vectors then release their controllers through deleteLater.
    if (!closing.empty() || !closingWaiting.empty())
        changed();
}

} // namespace quillet
