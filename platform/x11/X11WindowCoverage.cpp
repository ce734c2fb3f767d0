/*
 * Tells watchers whether a window is fully covered by windows stacked above it, using its own X
 * connection. watch adds a callback to the shared Watches table and starts listening for
 * substructure events on the root. Socket activity drives processEvents, which schedules one
 * deferred check per burst of stacking events. check reads the root's children, recomputes each
 * watched window's state and calls back only on a change. Handles remove their entry through a
 * weak pointer.
 */
#include "platform/x11/X11WindowCoverage.h"

#include "core/geometry/Coverage.h"
#include "platform/x11/XReply.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace quillet {

namespace {

// Window managers reparent a client once or twice; anything deeper is not a client of theirs.
constexpr int deepestFrameNesting = 8;

// What the window covers on the root, its X border included.
Rect outerRect(const xcb_get_geometry_reply_t& geometry) {
    // The border counts on both sides: a 100×50 window with border 2 covers 104×54.
    const double border = geometry.border_width;
    return {double(geometry.x), double(geometry.y), double(geometry.width) + 2 * border,
            double(geometry.height) + 2 * border};
}

bool changesTheStack(const xcb_generic_event_t& event) {
    // Masking off the high bit, which marks events sent with SendEvent, lets synthetic events
    // count as well.
    switch (event.response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY:
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY:
    case XCB_DESTROY_NOTIFY:
    case XCB_REPARENT_NOTIFY:
    case XCB_GRAVITY_NOTIFY:
    case XCB_CIRCULATE_NOTIFY:
        return true;
    default:
        return false;
    }
}

} // namespace

// Holds only a weak pointer, so a handle destroyed after the coverage object does nothing.
class X11WindowCoverage::Handle final : public Subscription {
public:
    Handle(std::weak_ptr<Watches> watches, std::uint64_t id)
        : watches(std::move(watches)), id(id) {}
    ~Handle() override {
        if (auto alive = watches.lock())
            alive->entries.erase(id);
    }

private:
    std::weak_ptr<Watches> watches;
    std::uint64_t id;
};

Result<std::unique_ptr<X11WindowCoverage>>
X11WindowCoverage::create(const std::string& displayName) {
    auto connection = XConnection::open(displayName);
    if (!connection)
        return std::unexpected(connection.error());
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<X11WindowCoverage>(new X11WindowCoverage(*connection));
}

X11WindowCoverage::X11WindowCoverage(std::shared_ptr<XConnection> c)
    : connection(std::move(c)), watches(std::make_shared<Watches>()) {
    // Reads on the connection's socket are heard only while a Qt event loop runs.
    notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection->get()),
                                                 QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { processEvents(); });
}

X11WindowCoverage::~X11WindowCoverage() = default;

std::unique_ptr<Subscription> X11WindowCoverage::watch(WindowId window,
                                                       std::function<void(bool)> changed) {
    // Ids only increase and are never reused, so an old handle can never erase a newer watch.
    const std::uint64_t id = watches->nextId++;
    watches->entries.emplace(id, Watch{.window = window, .changed = std::move(changed)});
    listenToRoot(true);
    // Listening first, so a change made while the first check runs still arrives.
    scheduleCheck();
    return std::make_unique<Handle>(watches, id);
}

void X11WindowCoverage::listenToRoot(bool listen) {
    // Repeat calls with the same value send nothing.
    if (listen == listening)
        return;
    listening = listen;
    // Event masks are per connection: the window manager's own selection is untouched.
    const std::uint32_t mask =
        listen ? XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY : XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(connection->get(), connection->root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection->get());
}

void X11WindowCoverage::processEvents() {
    bool relevant = false;
    // Every queued event is drained. Once one is relevant, the short-circuit skips testing the
    // rest, but they are still consumed.
    while (XReply<xcb_generic_event_t> event{xcb_poll_for_event(connection->get())})
        relevant = relevant || changesTheStack(*event);
    if (relevant)
        scheduleCheck();
}

void X11WindowCoverage::scheduleCheck() {
    // Further requests before the timer fires fold into the one pending check.
    if (checkPending)
        return;
    checkPending = true;
    // A move or a restack comes as a burst of events: one check after the burst.
    QTimer::singleShot(0, notifier.get(), [this] {
        checkPending = false;
        check();
    });
}

// Climbs parents until the child of the root. Client C in frame F gives F. An error, a vanished
// window or more than eight levels give None.
xcb_window_t X11WindowCoverage::topLevelOf(xcb_window_t window) {
    xcb_connection_t* c = connection->get();
    for (int depth = 0; depth < deepestFrameNesting; ++depth) {
        xcb_generic_error_t* error = nullptr;
        XReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, window), &error));
        XErrorPtr discarded(error);
        if (!tree || tree->parent == XCB_NONE)
            return XCB_NONE;
        if (tree->parent == connection->root())
            return window;
        window = tree->parent;
    }
    return XCB_NONE;
}

// `children` runs bottom to top, so the span from the top-level's position holds it and everything
// above it. All requests go out before any reply is read, so the replies cost one round trip
// rather than one per window.
bool X11WindowCoverage::isCovered(xcb_window_t window, std::span<const xcb_window_t> children) {
    const xcb_window_t topLevel = topLevelOf(window);
    const auto position = std::ranges::find(children, topLevel);
    if (topLevel == XCB_NONE || position == children.end())
        return false;
    // The frame itself, then everything stacked above it.
    const std::span<const xcb_window_t> candidates(position, children.end());
    xcb_connection_t* c = connection->get();
    struct Requests {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
    };
    std::vector<Requests> requests;
    requests.reserve(candidates.size());
    for (xcb_window_t candidate : candidates)
        requests.push_back(
            {xcb_get_window_attributes(c, candidate), xcb_get_geometry(c, candidate)});

    Rect target;
    std::vector<Rect> above;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        xcb_generic_error_t* error = nullptr;
        XReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, requests[i].attributes, &error));
        XErrorPtr attributesError(error);
        error = nullptr;
        XReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c, requests[i].geometry, &error));
        XErrorPtr geometryError(error);
        // The watched window itself: unmapped or gone is hidden, not covered.
        if (i == 0) {
            if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
                return false;
            // What lies beyond the root's edges never shows.
            const xcb_screen_t& screen = connection->defaultScreen();
            const auto onRoot = outerRect(*geometry).intersection(
                {0, 0, double(screen.width_in_pixels), double(screen.height_in_pixels)});
            // A window wholly off the root shows nothing, so it counts as covered.
            if (!onRoot)
                return true;
            target = *onRoot;
            continue;
        }
        // Gone since the tree was read, unmapped, or showing nothing.
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
            continue;
        // Windows above count with their full outer rectangle, even the part off screen.
        above.push_back(outerRect(*geometry));
    }
    return isCoveredBy(target, above);
}

void X11WindowCoverage::check() {
    // Listening stops only at a check that finds the table empty; removing a handle alone does not
    // stop it.
    if (watches->entries.empty()) {
        listenToRoot(false);
        return;
    }
    if (!connection->isAlive())
        return;
    xcb_connection_t* c = connection->get();
    XReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, connection->root()), nullptr));
    if (!tree)
        return;
    // Bottom to top.
    const std::vector<xcb_window_t> children(xcb_query_tree_children(tree.get()),
                                             xcb_query_tree_children(tree.get()) +
                                                 xcb_query_tree_children_length(tree.get()));

    // The ids are copied first, because a callback can change the table while the loop runs.
    std::vector<std::uint64_t> ids;
    for (const auto& entry : watches->entries)
        ids.push_back(entry.first);
    // A callback may end its own watch or another.
    const std::weak_ptr<Watches> alive = watches;
    for (std::uint64_t id : ids) {
        // If a callback destroyed the whole coverage object, the table is gone and the loop stops.
        auto state = alive.lock();
        if (!state)
            return;
        auto found = state->entries.find(id);
        if (found == state->entries.end())
            continue;
        const bool covered = isCovered(found->second.window, children);
        if (found->second.covered == covered)
            continue;
        found->second.covered = covered;
        // The callback is copied, so it stays alive even if it erases its own entry.
        auto call = found->second.changed;
        call(covered);
    }
    // Replies awaited here can pull events off the socket without the notifier seeing them.
    processEvents();
}

} // namespace quillet
