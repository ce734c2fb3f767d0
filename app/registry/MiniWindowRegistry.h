// Every mini window of the application in one collection: window pins, at most one per
// source window and found by its id, and region pins, any number, each under a random key of
// its own. "All mini windows" is always the window pins first, then the region pins, each in
// the order they were pinned; arranging and every action over all mini windows walk it so.
//
// Remembered pins whose window is not open yet wait in a place of their own, keyed by the
// identity they were saved with; they come after the others wherever frames are listed, and
// closing all mini windows closes them too.
//
// The registry owns the controllers. A controller leaves it from its own close(), and only
// its own entry goes: a stale close never removes a newer pin of the same window. Main thread
// only.
#pragma once

#include "app/miniwindow/FloatingWindowController.h"
#include "app/pinmemory/WaitingPinController.h"
#include "core/geometry/Rect.h"
#include "platform/Identifiers.h"

#include <QObject>
#include <QUuid>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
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
    using WaitingPinPtr = std::unique_ptr<WaitingPinController, DeleteLater>;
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

    // Takes a waiting pin over under the key of its saved identity; the caller looks for an
    // existing one first.
    WaitingPinController& addWaitingPin(std::string identity, WaitingPinPtr controller);
    // Takes the waiting pin out without closing it, for the mini window that replaces it.
    WaitingPinPtr takeWaitingPin(const std::string& identity);

    FloatingWindowController* windowPin(WindowId id) const;
    WaitingPinController* waitingPin(const std::string& identity) const;
    // In the order they were added, with their keys.
    std::vector<std::pair<std::string, WaitingPinController*>> waitingPins() const;
    std::vector<FloatingWindowController*> windowPins() const;
    std::vector<FloatingWindowController*> regionPins() const;
    // Window pins, then region pins.
    std::vector<FloatingWindowController*> all() const;
    // The same, with the key of each.
    std::vector<std::pair<Key, FloatingWindowController*>> entries() const;
    // Mini windows with a source; waiting pins are not counted.
    bool empty() const { return pins.empty(); }
    std::size_t size() const { return pins.size(); }

    // The panels' frames (screen space), in the order of all(), then the waiting pins'.
    std::vector<Rect> panelFrames() const;
    // The panels' native windows in the order of all(), then those of their previews, then
    // those of the waiting pins.
    std::vector<WindowId> panelWindows() const;

    // Empties the registry, then closes each mini window in the order of all(), then the
    // waiting pins; their own close finds nothing left to remove.
    void closeAll();

    // Called after a mini window or a waiting pin came or went (once for closeAll).
    std::function<void()> onChanged;

private:
    struct Entry {
        Key key;
        ControllerPtr controller;
    };

    FloatingWindowController& add(Key key, ControllerPtr controller);
    void remove(const Key& key, const FloatingWindowController* controller);
    void changed() const;

    struct WaitingEntry {
        std::string identity;
        WaitingPinPtr controller;
    };

    // In the order they were pinned, both kinds mixed.
    std::vector<Entry> pins;
    std::vector<WaitingEntry> waiting;
};

} // namespace quillet
