// In-process notifications by name. Posting runs every observer of that name
// synchronously, in registration order, on the caller's (main) thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillet {

class NotificationCenter {
public:
    using Token = std::uint64_t;
    using Handler = std::function<void()>;

    // The process-wide centre that the application's notifications go through.
    static NotificationCenter& defaultCenter();

    Token addObserver(std::string name, Handler handler);
    // Unknown or already removed tokens are ignored.
    void removeObserver(Token token);
    // An observer added by a handler first runs on the next post; one removed by a
    // handler does not run again, not even later in the same post.
    void post(const std::string& name);

    std::size_t observerCount(const std::string& name) const;

private:
    struct Observer {
        Token token;
        std::string name;
        std::shared_ptr<Handler> handler;
    };
    std::vector<Observer> observers;
    Token nextToken = 1;
};

} // namespace quillet
