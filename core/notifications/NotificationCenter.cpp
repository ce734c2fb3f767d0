/*
 * Keeps observers in a registry that the centre owns through a shared_ptr and Observations reach
 * only through a weak_ptr. addObserver hands out a token from a counter; an Observation erases the
 * entry with that token when reset, reassigned or destroyed; post runs the matching handlers. If
 * the centre is gone first, the Observation finds no registry and just clears itself. Token 0
 * marks an Observation that holds nothing.
 */
#include "core/notifications/NotificationCenter.h"

#include <algorithm>
#include <utility>

namespace quillet {

struct NotificationCenter::Registry {
    struct Observer {
        std::uint64_t token;
        std::string name;
        // Shared with a running post, so a handler that ends its own observation is not
        // destroyed while it runs.
        std::shared_ptr<Handler> handler;
    };

    bool contains(std::uint64_t token) const {
        return std::ranges::any_of(observers,
                                   [token](const Observer& o) { return o.token == token; });
    }

    std::vector<Observer> observers;
    // Starts at 1 because token 0 means an empty Observation.
    std::uint64_t nextToken = 1;
};

NotificationCenter::Observation::Observation(std::weak_ptr<Registry> registry, std::uint64_t token)
    : registry(std::move(registry)), token(token) {}

NotificationCenter::Observation::Observation(Observation&& other) noexcept
    : registry(std::move(other.registry)), token(std::exchange(other.token, 0)) {}

NotificationCenter::Observation&
NotificationCenter::Observation::operator=(Observation&& other) noexcept {
    // A self-move must be skipped: reset would remove the very registration being kept.
    if (this != &other) {
        // The registration this Observation held before is ended first.
        reset();
        registry = std::move(other.registry);
        token = std::exchange(other.token, 0);
    }
    return *this;
}

NotificationCenter::Observation::~Observation() {
    reset();
}

void NotificationCenter::Observation::reset() {
    if (token == 0)
        return;
    // A null lock means the centre is destroyed, so there is nothing to erase.
    if (const auto alive = registry.lock())
        std::erase_if(alive->observers,
                      [t = token](const Registry::Observer& o) { return o.token == t; });
    registry.reset();
    token = 0;
}

NotificationCenter::NotificationCenter() : registry(std::make_shared<Registry>()) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::Observation NotificationCenter::addObserver(std::string name, Handler handler) {
    const std::uint64_t token = registry->nextToken++;
    registry->observers.push_back(
        {token, std::move(name), std::make_shared<Handler>(std::move(handler))});
    return Observation(registry, token);
}

void NotificationCenter::post(const std::string& name) {
    // Handlers may add or remove observers (even themselves): run over a snapshot, and
    // skip any observer that a handler earlier in this post removed.
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Handler>>> snapshot;
    // Copying the shared_ptr keeps each handler alive for the whole post, even if its entry is
    // erased meanwhile.
    for (const auto& o : registry->observers)
        if (o.name == name)
            snapshot.emplace_back(o.token, o.handler);
    // Entries added during the post are not in the snapshot; contains re-checks the live list, a
    // linear scan per handler.
    for (const auto& [token, handler] : snapshot)
        if (registry->contains(token))
            (*handler)();
}

// Counts registrations, so one handler added twice counts twice.
std::size_t NotificationCenter::observerCount(const std::string& name) const {
    return static_cast<std::size_t>(std::ranges::count_if(
        registry->observers, [&](const Registry::Observer& o) { return o.name == name; }));
}

} // namespace quillet
