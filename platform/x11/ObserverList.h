// The callbacks of a platform service's change notices. Each subscriber holds a Subscription;
// dropping it removes the callback. Main thread only.
#pragma once

#include "platform/Subscription.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace quillet {

class ObserverList {
public:
    // `inUse` hears true when the first callback is added and false when the last one goes,
    // so the owner listens to its source only while someone listens to it. It is never
    // called once the list is gone.
    explicit ObserverList(std::function<void(bool)> inUse = {});

    std::unique_ptr<Subscription> add(std::function<void()> callback);
    // Calls every callback subscribed now. A callback may end its own or another
    // subscription, or destroy the list's owner: the rest are then not called.
    void notify() const;

private:
    struct Callbacks {
        std::uint64_t nextId = 1;
        std::map<std::uint64_t, std::function<void()>> byId;
        std::function<void(bool)> inUse;
    };
    class Entry;

    std::shared_ptr<Callbacks> callbacks;
};

} // namespace quillet
