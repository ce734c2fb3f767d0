// A list of callbacks that subscriptions add to and remove themselves from. The list's state
// is shared with the subscriptions, so a subscription that outlives the fake desktop is
// still safe to destroy.
#pragma once

#include "platform/Subscription.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace quillet {

template <class... Args> class FakeObservers {
public:
    using Callback = std::function<void(Args...)>;

    std::unique_ptr<Subscription> add(Callback callback) {
        std::lock_guard lock(state->mutex);
        const std::uint64_t id = state->nextId++;
        state->callbacks.emplace(id, std::move(callback));
        return std::make_unique<Handle>(state, id);
    }

    // Calls every callback registered now, in the order they were added; one that is removed
    // by an earlier callback is skipped. No lock is held while a callback runs.
    void notify(Args... args) const {
        std::vector<std::uint64_t> ids;
        {
            std::lock_guard lock(state->mutex);
            for (const auto& entry : state->callbacks)
                ids.push_back(entry.first);
        }
        for (std::uint64_t id : ids) {
            Callback callback;
            {
                std::lock_guard lock(state->mutex);
                auto it = state->callbacks.find(id);
                if (it == state->callbacks.end())
                    continue;
                callback = it->second;
            }
            callback(args...);
        }
    }

    std::size_t size() const {
        std::lock_guard lock(state->mutex);
        return state->callbacks.size();
    }

private:
    struct State {
        std::mutex mutex;
        std::uint64_t nextId = 1;
        std::map<std::uint64_t, Callback> callbacks;
    };

    class Handle final : public Subscription {
    public:
        Handle(std::weak_ptr<State> state, std::uint64_t id) : state(std::move(state)), id(id) {}
        ~Handle() override {
            if (auto alive = state.lock()) {
                std::lock_guard lock(alive->mutex);
                alive->callbacks.erase(id);
            }
        }

    private:
        std::weak_ptr<State> state;
        std::uint64_t id;
    };

    std::shared_ptr<State> state = std::make_shared<State>();
};

} // namespace quillet
