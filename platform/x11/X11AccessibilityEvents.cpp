#include "platform/x11/X11AccessibilityEvents.h"

#include "platform/x11/XReply.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace quillet {

struct X11AccessibilityEvents::State {
    struct Watcher {
        std::uint64_t id = 0;
        std::function<void()> callback;
        // False once the subscription is gone; read and written on the main thread.
        std::shared_ptr<std::atomic<bool>> live;
    };

    std::shared_ptr<XConnection> connection;
    PostToMainThread post;
    int wakeFd = -1;
    std::mutex mutex;
    bool stopping = false;
    std::map<xcb_window_t, std::vector<Watcher>> watched;
    std::uint64_t nextId = 1;

    ~State() {
        if (wakeFd >= 0)
            close(wakeFd);
    }

    // Makes the thread look at the connection's queue again: a reply awaited on another
    // thread may have pulled events off the socket without waking its poll().
    void wake() const {
        const std::uint64_t one = 1;
        (void)!write(wakeFd, &one, sizeof one);
    }

    void unwatch(xcb_window_t window, std::uint64_t id) {
        std::lock_guard lock(mutex);
        auto entry = watched.find(window);
        if (entry == watched.end())
            return;
        std::erase_if(entry->second, [id](const Watcher& w) { return w.id == id; });
        if (!entry->second.empty())
            return;
        watched.erase(entry);
        // The window may be gone already; the error reply is read and dropped by the thread.
        const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(connection->get(), window, XCB_CW_EVENT_MASK, &none);
        xcb_flush(connection->get());
    }

    void destroyed(xcb_window_t window) {
        std::vector<Watcher> watchers;
        {
            std::lock_guard lock(mutex);
            auto entry = watched.find(window);
            if (entry == watched.end())
                return;
            watchers = std::move(entry->second);
            watched.erase(entry);
        }
        for (Watcher& watcher : watchers) {
            post([callback = std::move(watcher.callback), live = watcher.live] {
                if (live->exchange(false))
                    callback();
            });
        }
    }
};

class X11AccessibilityEvents::DestructionWatch final : public Subscription {
public:
    DestructionWatch(std::weak_ptr<X11AccessibilityEvents::State> state, xcb_window_t window,
                     std::uint64_t id, std::shared_ptr<std::atomic<bool>> live)
        : state(std::move(state)), window(window), id(id), live(std::move(live)) {}
    ~DestructionWatch() override {
        live->store(false);
        if (auto alive = state.lock())
            alive->unwatch(window, id);
    }

private:
    std::weak_ptr<X11AccessibilityEvents::State> state;
    xcb_window_t window;
    std::uint64_t id;
    std::shared_ptr<std::atomic<bool>> live;
};

Result<std::unique_ptr<X11AccessibilityEvents>>
X11AccessibilityEvents::start(const std::string& displayName, PostToMainThread post) {
    auto connection = XConnection::open(displayName);
    if (!connection)
        return std::unexpected(connection.error());
    auto state = std::make_shared<State>();
    state->connection = std::move(*connection);
    state->post = std::move(post);
    state->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (state->wakeFd < 0)
        return fail(ErrorCode::unavailable, "no event descriptor for the window watch");
    return std::unique_ptr<X11AccessibilityEvents>(new X11AccessibilityEvents(std::move(state)));
}

X11AccessibilityEvents::X11AccessibilityEvents(std::shared_ptr<State> state)
    : state(std::move(state)), thread([s = this->state] { run(s); }) {}

X11AccessibilityEvents::~X11AccessibilityEvents() {
    {
        std::lock_guard lock(state->mutex);
        state->stopping = true;
    }
    state->wake();
    thread.join();
}

Result<std::unique_ptr<Subscription>>
X11AccessibilityEvents::watchDestruction(xcb_window_t window, std::function<void()> onDestroyed) {
    auto live = std::make_shared<std::atomic<bool>>(true);
    std::uint64_t id = 0;
    {
        std::lock_guard lock(state->mutex);
        if (!state->connection->isAlive())
            return fail(ErrorCode::unavailable, "the connection to the X server is closed");
        if (!state->watched.contains(window)) {
            xcb_connection_t* c = state->connection->get();
            const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            XErrorPtr error(xcb_request_check(
                c, xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &mask)));
            if (error)
                return std::unexpected(errorFromX(*error, "watching a window"));
        }
        id = state->nextId++;
        state->watched[window].push_back({id, std::move(onDestroyed), live});
    }
    state->wake();
    return std::make_unique<DestructionWatch>(state, window, id, std::move(live));
}

void X11AccessibilityEvents::run(const std::shared_ptr<State>& state) {
    xcb_connection_t* c = state->connection->get();
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            XReply<xcb_generic_event_t> owned(event);
            // Errors (a watch dropped after its window went) and other structure events are
            // of no interest.
            if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY)
                state->destroyed(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
        }
        if (!state->connection->isAlive()) {
            std::fprintf(stderr, "quillet: the window watch lost its X connection\n");
            return;
        }
        pollfd fds[] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {state->wakeFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            (void)!read(state->wakeFd, &count, sizeof count);
            std::lock_guard lock(state->mutex);
            if (state->stopping)
                return;
        }
    }
}

} // namespace quillet
