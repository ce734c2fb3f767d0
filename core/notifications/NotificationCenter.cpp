#include "core/notifications/NotificationCenter.h"

#include <algorithm>
#include <memory>

namespace quillet {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(std::string name, Handler handler) {
    const Token token = nextToken++;
    observers.push_back({token, std::move(name), std::make_shared<Handler>(std::move(handler))});
    return token;
}

void NotificationCenter::removeObserver(Token token) {
    std::erase_if(observers, [token](const Observer& o) { return o.token == token; });
}

void NotificationCenter::post(const std::string& name) {
    // Handlers may add or remove observers (even themselves): run over a snapshot,
    // and skip any observer that a handler earlier in this post removed.
    std::vector<std::pair<Token, std::shared_ptr<Handler>>> snapshot;
    for (const auto& o : observers)
        if (o.name == name)
            snapshot.emplace_back(o.token, o.handler);
    for (const auto& [token, handler] : snapshot) {
        const bool stillRegistered =
            std::any_of(observers.begin(), observers.end(),
                        [t = token](const Observer& o) { return o.token == t; });
        if (stillRegistered)
            (*handler)();
    }
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
    return static_cast<std::size_t>(std::count_if(
        observers.begin(), observers.end(), [&](const Observer& o) { return o.name == name; }));
}

} // namespace quillet
