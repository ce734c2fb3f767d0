// Every mini window of the application in one collection: window pins, at most one per
// source window and found by its id, and region pins, any number, each under a random key of
// its own. "All mini windows" is always the window pins first, then the region pins, each in
// the order they were pinned; arranging and every action over all mini windows walk it so.
//
// The registry owns the controllers. A controller leaves it from its own close(), and only
// its own entry goes: a stale close never removes a newer pin of the same window. Main thread
// only.
#pragma once

#include "app/miniwindow/FloatingWindowController.h"
#include "core/geometry/Rect.h"
#include "platform/Identifiers.h"

#include <QObject>
#include <QUuid>

#include <cstddef>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace quillet {

class MiniWindowRegistry {
public:
    // A controller leaves the registry from inside its own close(), often from one of its
    // panel's event handlers, so it is deleted once that event is over.
    struct DeleteLater {
        void operator()(QObject* object) const { object->deleteLater(); }
    };
    using ControllerPtr = std::unique_ptr<FloatingWindowController, DeleteLater>;
    // A window pin is kept under its source window's id, a region pin under a key made for it.
    using Key = std::variant<WindowId, QUuid>;

    MiniWindowRegistry() = default;
    MiniWindowRegistry(const MiniWindowRegistry&) = delete;
    MiniWindowRegistry& operator=(const MiniWindowRegistry&) = delete;
    // Closes the mini windows still registered.
    ~MiniWindowRegistry();

    // Takes a window pin over. The caller looks for an existing pin of the window first.
    FloatingWindowController& addWindowPin(WindowId id, ControllerPtr controller);
    // Takes a region pin over, under a new random key.
    FloatingWindowController& addRegionPin(ControllerPtr controller);

    FloatingWindowController* windowPin(WindowId id) const;
    std::vector<FloatingWindowController*> windowPins() const;
    std::vector<FloatingWindowController*> regionPins() const;
    // Window pins, then region pins.
    std::vector<FloatingWindowController*> all() const;
    // The same, with the key of each.
    std::vector<std::pair<Key, FloatingWindowController*>> entries() const;
    bool empty() const { return pins.empty(); }
    std::size_t size() const { return pins.size(); }

    // The panels' frames (screen space), in the order of all().
    std::vector<Rect> panelFrames() const;
    // The panels' native windows in the order of all(), then those of their previews.
    std::vector<WindowId> panelWindows() const;

    // Empties the registry, then closes each mini window in the order of all(); their own
    // close finds nothing left to remove.
    void closeAll();

private:
    struct Entry {
        Key key;
        ControllerPtr controller;
    };

    FloatingWindowController& add(Key key, ControllerPtr controller);
    void remove(const Key& key, const FloatingWindowController* controller);

    // In the order they were pinned, both kinds mixed.
    std::vector<Entry> pins;
};

} // namespace quillet
