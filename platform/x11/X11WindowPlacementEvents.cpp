#include "platform/x11/X11WindowPlacementEvents.h"

#include "platform/x11/XProperty.h"
#include "platform/x11/XReply.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace quillet {

namespace {

// ICCCM WM_STATE's state for a window its window manager has iconified.
constexpr std::uint32_t iconicWmState = 3;

using PlacementCallback = std::function<void(const WindowDesktopPlacement&)>;

class PlacementSubscription final : public Subscription {
public:
    PlacementSubscription(std::shared_ptr<std::atomic<bool>> live, std::function<void()> unwatch)
        : live(std::move(live)), unwatch(std::move(unwatch)) {}
    ~PlacementSubscription() override {
        // Changes already on their way to the main thread are dropped from here on.
        live->store(false);
        unwatch();
    }

private:
    std::shared_ptr<std::atomic<bool>> live;
    std::function<void()> unwatch;
};

} // namespace

struct X11WindowPlacementEvents::State {
    struct Watcher {
        std::uint64_t id = 0;
        std::shared_ptr<std::atomic<bool>> live;
        std::shared_ptr<const PlacementCallback> callback;
    };
    struct Watched {
        // The placement the watchers were last told of.
        WindowDesktopPlacement last;
        std::vector<Watcher> watchers;
    };

    std::shared_ptr<XConnection> connection;
    PostToMainThread post;
    xcb_atom_t netWmState = XCB_ATOM_NONE;
    xcb_atom_t hidden = XCB_ATOM_NONE;
    xcb_atom_t sticky = XCB_ATOM_NONE;
    xcb_atom_t wmState = XCB_ATOM_NONE;
    xcb_atom_t netWmDesktop = XCB_ATOM_NONE;
    xcb_atom_t currentDesktop = XCB_ATOM_NONE;
    std::mutex mutex;
    std::map<xcb_window_t, Watched> watched;
    std::uint64_t nextId = 1;

    // One round trip: the window's three properties and the root's current desktop.
    Result<WindowDesktopPlacement> read(xcb_window_t window) {
        xcb_connection_t* c = connection->get();
        const auto stateCookie = XProperty::request(c, window, netWmState, XCB_ATOM_ATOM);
        const auto iconCookie = XProperty::request(c, window, wmState);
        const auto desktopCookie = XProperty::request(c, window, netWmDesktop, XCB_ATOM_CARDINAL);
        const auto currentCookie =
            XProperty::request(c, connection->root(), currentDesktop, XCB_ATOM_CARDINAL);
        const XProperty states = XProperty::await(c, stateCookie);
        const XProperty icon = XProperty::await(c, iconCookie);
        const XProperty desktop = XProperty::await(c, desktopCookie);
        const XProperty current = XProperty::await(c, currentCookie);
        for (const XProperty* property : {&states, &icon, &desktop}) {
            if (property->error())
                return std::unexpected(errorFromX(*property->error(), "reading a window's state"));
        }
        WindowDesktopPlacement placement;
        for (std::uint32_t atom : states.words()) {
            placement.isMinimized = placement.isMinimized || atom == hidden;
            placement.isSticky = placement.isSticky || atom == sticky;
        }
        placement.isIconic = icon.firstWord() == iconicWmState;
        placement.desktop = desktop.firstWord();
        placement.currentDesktop = current.firstWord();
        return placement;
    }

    void select(xcb_window_t window, std::uint32_t mask) {
        xcb_change_window_attributes(connection->get(), window, XCB_CW_EVENT_MASK, &mask);
    }

    void unwatch(xcb_window_t window, std::uint64_t id) {
        std::lock_guard lock(mutex);
        auto entry = watched.find(window);
        if (entry == watched.end())
            return;
        std::erase_if(entry->second.watchers, [id](const Watcher& w) { return w.id == id; });
        if (!entry->second.watchers.empty())
            return;
        watched.erase(entry);
        // The window may be gone already; the error is read and dropped by the thread.
        select(window, XCB_EVENT_MASK_NO_EVENT);
        xcb_flush(connection->get());
    }

    // On the watch thread: reads the windows again and tells their watchers what changed.
    void refresh(const std::set<xcb_window_t>& windows, bool everyWindow) {
        std::lock_guard lock(mutex);
        for (auto& [window, entry] : watched) {
            if (!everyWindow && !windows.contains(window))
                continue;
            // A window that went is the destruction watch's business.
            const auto placement = read(window);
            if (!placement || *placement == entry.last)
                continue;
            entry.last = *placement;
            for (const Watcher& watcher : entry.watchers) {
                post([live = watcher.live, callback = watcher.callback, now = *placement] {
                    if (live->load())
                        (*callback)(now);
                });
            }
        }
    }

    // On the watch thread: handles the events read so far and waits for more.
    std::optional<WatchThread::Wait> prepare() {
        xcb_connection_t* c = connection->get();
        // Reading placements waits for replies, which can pull further events off the
        // socket: look again until none is left.
        for (;;) {
            std::set<xcb_window_t> changed;
            bool currentDesktopChanged = false;
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                XReply<xcb_generic_event_t> owned(event);
                // Errors (a watch dropped after its window went) are of no interest.
                if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    continue;
                const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (notify->window == connection->root())
                    currentDesktopChanged = currentDesktopChanged || notify->atom == currentDesktop;
                else if (notify->atom == netWmState || notify->atom == wmState ||
                         notify->atom == netWmDesktop)
                    changed.insert(notify->window);
            }
            if (changed.empty() && !currentDesktopChanged)
                break;
            refresh(changed, currentDesktopChanged);
        }
        if (!connection->isAlive()) {
            std::fprintf(stderr, "quillet: the window state watch lost its X connection\n");
            return std::nullopt;
        }
        return WatchThread::Wait{.descriptors = {{xcb_get_file_descriptor(c), POLLIN, 0}}};
    }
};

Result<std::unique_ptr<X11WindowPlacementEvents>>
X11WindowPlacementEvents::start(const std::string& displayName, PostToMainThread post) {
    auto connection = XConnection::open(displayName);
    if (!connection)
        return std::unexpected(connection.error());
    auto state = std::make_shared<State>();
    state->connection = std::move(*connection);
    state->post = std::move(post);
    AtomCache& atoms = state->connection->atoms();
    state->netWmState = atoms.get("_NET_WM_STATE");
    state->hidden = atoms.get("_NET_WM_STATE_HIDDEN");
    state->sticky = atoms.get("_NET_WM_STATE_STICKY");
    state->wmState = atoms.get("WM_STATE");
    state->netWmDesktop = atoms.get("_NET_WM_DESKTOP");
    state->currentDesktop = atoms.get("_NET_CURRENT_DESKTOP");
    // Another desktop shown changes where every watched window is.
    state->select(state->connection->root(), XCB_EVENT_MASK_PROPERTY_CHANGE);
    xcb_flush(state->connection->get());
    // The events are read by the next prepare, so there is nothing to do after a wait.
    auto thread =
        WatchThread::start([state] { return state->prepare(); }, [](std::span<const pollfd>) {});
    if (!thread)
        return std::unexpected(thread.error());
    return std::unique_ptr<X11WindowPlacementEvents>(
        new X11WindowPlacementEvents(std::move(state), std::move(*thread)));
}

X11WindowPlacementEvents::X11WindowPlacementEvents(std::shared_ptr<State> state,
                                                   std::unique_ptr<WatchThread> thread)
    : state(std::move(state)), thread(std::move(thread)) {}

X11WindowPlacementEvents::~X11WindowPlacementEvents() = default;

Result<DesktopPlacementWatch> X11WindowPlacementEvents::watch(xcb_window_t window,
                                                              PlacementCallback onChange) {
    auto live = std::make_shared<std::atomic<bool>>(true);
    WindowDesktopPlacement placement;
    std::uint64_t id = 0;
    {
        std::lock_guard lock(state->mutex);
        if (!state->connection->isAlive())
            return fail(ErrorCode::unavailable, "the connection to the X server is closed");
        const bool first = !state->watched.contains(window);
        // Read after selecting, so a change in between still arrives as an event. The read
        // fails as well when the window is gone, and the selection's own error is dropped by
        // the thread: one round trip for both.
        if (first)
            state->select(window, XCB_EVENT_MASK_PROPERTY_CHANGE);
        auto read = state->read(window);
        if (!read) {
            if (first)
                state->select(window, XCB_EVENT_MASK_NO_EVENT);
            return std::unexpected(read.error());
        }
        placement = *read;
        State::Watched& entry = state->watched[window];
        if (first)
            entry.last = placement;
        id = state->nextId++;
        entry.watchers.push_back(
            {id, live, std::make_shared<const PlacementCallback>(std::move(onChange))});
    }
    // A reply awaited on this thread may have pulled events off the socket without waking
    // the watch thread's poll(): have it look at the connection's queue again.
    thread->wake();
    auto subscription = std::make_unique<PlacementSubscription>(
        live, [weak = std::weak_ptr<State>(state), window, id] {
            if (const auto alive = weak.lock())
                alive->unwatch(window, id);
        });
    return DesktopPlacementWatch{std::move(subscription), placement};
}

} // namespace quillet
