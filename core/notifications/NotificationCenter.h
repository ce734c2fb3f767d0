// In-process notifications by name. Posting runs every observer of that name
// synchronously, in registration order, on the caller's (main) thread. An observer stays
// registered exactly as long as the Observation handed out for it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillet {

class NotificationCenter {
    struct Registry;

public:
    using Handler = std::function<void()>;

    // Removes its observer when it is destroyed or reset. It may outlive its centre: it
    // then does nothing.
    class [[nodiscard]] Observation {
    public:
        Observation() = default;
        Observation(Observation&& other) noexcept;
        Observation& operator=(Observation&& other) noexcept;
        Observation(const Observation&) = delete;
        Observation& operator=(const Observation&) = delete;
        ~Observation();

        // Ends the observation now; a handler may end its own while it runs.
        void reset();
        // Whether it still stands for a registration it made.
        explicit operator bool() const { return token != 0; }

    private:
        friend class NotificationCenter;
        Observation(std::weak_ptr<Registry> registry, std::uint64_t token);

        std::weak_ptr<Registry> registry;
        std::uint64_t token = 0;
    };

    NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;
    ~NotificationCenter();

    // The process-wide centre that the application's notifications go through.
    static NotificationCenter& defaultCenter();

    Observation addObserver(std::string name, Handler handler);
    // An observer added by a handler first runs on the next post; one removed by a
    // handler does not run again, not even later in the same post.
    void post(const std::string& name);

    std::size_t observerCount(const std::string& name) const;

private:
    std::shared_ptr<Registry> registry;
};

} // namespace quillet
