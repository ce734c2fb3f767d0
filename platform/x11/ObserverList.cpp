#include "platform/x11/ObserverList.h"

#include <vector>

namespace quillet {

class ObserverList::Entry final : public Subscription {
public:
    Entry(std::weak_ptr<Callbacks> callbacks, std::uint64_t id)
        : callbacks(std::move(callbacks)), id(id) {}
    ~Entry() override {
        if (auto alive = callbacks.lock())
            alive->byId.erase(id);
    }

private:
    std::weak_ptr<Callbacks> callbacks;
    std::uint64_t id;
};

ObserverList::ObserverList() : callbacks(std::make_shared<Callbacks>()) {}

std::unique_ptr<Subscription> ObserverList::add(std::function<void()> callback) {
    const std::uint64_t id = callbacks->nextId++;
    callbacks->byId.emplace(id, std::move(callback));
    return std::make_unique<Entry>(callbacks, id);
}

void ObserverList::notify() const {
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
            auto call = found->second;
            call();
        }
    }
}

} // namespace quillet
