/*
 * The Callbacks state is owned by the list and only weakly referenced by each subscription's Entry
 * and by notify(), so either can outlive the list without touching freed state. inUse fires on the
 * changes between no callbacks and some.
 */
#include "platform/x11/ObserverList.h"

#include <vector>

namespace quillet {

class ObserverList::Entry final : public Subscription {
public:
    Entry(std::weak_ptr<Callbacks> callbacks, std::uint64_t id)
        : callbacks(std::move(callbacks)), id(id) {}
    ~Entry() override {
        auto alive = callbacks.lock();
        // Only the removal that empties the map reports false; a gone list, an already removed id,
        // remaining callbacks or no inUse end here.
        if (!alive || alive->byId.erase(id) == 0 || !alive->byId.empty() || !alive->inUse)
            return;
        // A copy: the call may end the list's owner, and with it the function.
        auto inUse = alive->inUse;
        inUse(false);
    }

private:
    std::weak_ptr<Callbacks> callbacks;
    std::uint64_t id;
};

ObserverList::ObserverList(std::function<void(bool)> inUse)
    : callbacks(std::make_shared<Callbacks>()) {
    callbacks->inUse = std::move(inUse);
}

std::unique_ptr<Subscription> ObserverList::add(std::function<void()> callback) {
    const std::uint64_t id = callbacks->nextId++;
    const bool first = callbacks->byId.empty();
    callbacks->byId.emplace(id, std::move(callback));
    auto entry = std::make_unique<Entry>(callbacks, id);
    if (first && callbacks->inUse)
        callbacks->inUse(true);
    return entry;
}

void ObserverList::notify() const {
    // Snapshot of the ids: callbacks added during the calls wait for the next notify, and removed
    // ones are skipped by the lookup.
    std::vector<std::uint64_t> ids;
    for (const auto& entry : callbacks->byId)
        ids.push_back(entry.first);
    // Nothing of `this` is touched after the first call: it may be gone by then.
    const std::weak_ptr<Callbacks> alive = callbacks;
    for (std::uint64_t id : ids) {
        auto state = alive.lock();
        if (!state)
            return;
        auto found = state->byId.find(id);
        if (found != state->byId.end()) {
            // Copied so the running function survives its own entry being erased mid-call.
            auto call = found->second;
            call();
        }
    }
}

} // namespace quillet
