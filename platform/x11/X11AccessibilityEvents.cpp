#include "platform/x11/X11AccessibilityEvents.h"

#include "platform/x11/XReply.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace quillet {

struct X11AccessibilityEvents::State {
    struct Watcher {
        std::uint64_t id = 0;
        WatchCallback callback;
    };

    std::shared_ptr<XConnection> connection;
    PostToMainThread post;
    std::mutex mutex;
    std::map<xcb_window_t, std::vector<Watcher>> watched;
    std::uint64_t nextId = 1;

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
        for (Watcher& watcher : watchers)
            watcher.callback.deliver(post);
    }

    // On the watch thread: handles the events read so far and waits for more.
    std::optional<WatchThread::Wait> prepare() {
        xcb_connection_t* c = connection->get();
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            XReply<xcb_generic_event_t> owned(event);
            // Errors (a watch dropped after its window went) and other structure events are
            // of no interest.
            if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY)
                destroyed(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
        }
        if (!connection->isAlive()) {
            std::fprintf(stderr, "quillet: the window watch lost its X connection\n");
            return std::nullopt;
        }
        return WatchThread::Wait{.descriptors = {{xcb_get_file_descriptor(c), POLLIN, 0}}};
    }
};

Result<std::unique_ptr<X11AccessibilityEvents>>
X11AccessibilityEvents::start(const std::string& displayName, PostToMainThread post) {
    auto connection = XConnection::open(displayName);
    if (!connection)
        return std::unexpected(connection.error());
    auto state = std::make_shared<State>();
    state->connection = std::move(*connection);
    state->post = std::move(post);
    // The events are read by the next prepare, so there is nothing to do after a wait.
    auto thread =
        WatchThread::start([state] { return state->prepare(); }, [](std::span<const pollfd>) {});
    if (!thread)
        return std::unexpected(thread.error());
    return std::unique_ptr<X11AccessibilityEvents>(
        new X11AccessibilityEvents(std::move(state), std::move(*thread)));
}

X11AccessibilityEvents::X11AccessibilityEvents(std::shared_ptr<State> state,
                                               std::unique_ptr<WatchThread> thread)
    : state(std::move(state)), thread(std::move(thread)) {}

X11AccessibilityEvents::~X11AccessibilityEvents() = default;

Result<std::unique_ptr<Subscription>>
X11AccessibilityEvents::watchDestruction(xcb_window_t window, std::function<void()> onDestroyed) {
    WatchCallback callback(std::move(onDestroyed));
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
        state->watched[window].push_back({id, callback});
    }
    // A reply awaited on this thread may have pulled events off the socket without waking
    // the watch thread's poll(): have it look at the connection's queue again.
    thread->wake();
    return callback.subscription([weak = std::weak_ptr<State>(state), window, id] {
        if (const auto alive = weak.lock())
            alive->unwatch(window, id);
    });
}

} // namespace quillet
