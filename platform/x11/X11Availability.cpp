#include "platform/x11/X11Availability.h"

#include "core/notifications/NotificationCenter.h"
#include "platform/x11/X11DesktopFacts.h"
#include "platform/x11/XConnection.h"
#include "platform/x11/XProperty.h"
#include "platform/x11/XReply.h"

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

namespace quillet {

namespace {

constexpr const char* changeName = "availabilityDidChange";

xcb_extension_t* extensionNamed(std::string_view name) {
    if (name == "Composite")
        return &xcb_composite_id;
    if (name == "DAMAGE")
        return &xcb_damage_id;
    if (name == "XFIXES")
        return &xcb_xfixes_id;
    if (name == sharedMemoryExtension)
        return &xcb_shm_id;
    return nullptr;
}

class ObservationSubscription final : public Subscription {
public:
    explicit ObservationSubscription(NotificationCenter::Observation observation)
        : observation(std::move(observation)) {}

private:
    NotificationCenter::Observation observation;
};

} // namespace

struct X11Availability::State : std::enable_shared_from_this<State> {
    std::shared_ptr<XConnection> connection;
    bool waylandSession = false;
    PostToMainThread post;
    xcb_atom_t supportingCheck = XCB_ATOM_NONE;
    xcb_atom_t supported = XCB_ATOM_NONE;
    xcb_atom_t compositorSelection = XCB_ATOM_NONE;
    // The first event number of XFixes; 0 when its selection events could not be asked for.
    std::uint8_t xfixesEvents = 0;
    // The window manager's check window, watched for its destruction.
    xcb_window_t checkWindow = XCB_NONE;

    mutable std::mutex mutex;
    X11DesktopFacts facts;
    std::vector<PlatformService> existing;
    std::vector<AvailabilityGap> startGaps;
    AvailabilityReport current;

    // Main thread only.
    NotificationCenter changes;

    // Asks for the events that announce a change. Before the thread starts.
    void selectEvents(xcb_window_t root) {
        xcb_connection_t* c = connection->get();
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        const auto* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
        if (!xfixes || !xfixes->present)
            return;
        // The server sends XFixes events only to clients that have asked for a version.
        XReply<xcb_xfixes_query_version_reply_t> version(
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 1, 0), nullptr));
        if (!version)
            return;
        const std::uint32_t ownerChanges =
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
            XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
            XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE;
        const std::string screen = std::to_string(connection->screenNumber());
        for (const std::string& selection : {"WM_S" + screen, "_NET_WM_CM_S" + screen})
            xcb_xfixes_select_selection_input(c, root, connection->atoms().get(selection),
                                              ownerChanges);
        xfixesEvents = xfixes->first_event;
    }

    // One round of X requests on the watch thread (or before it starts).
    X11DesktopFacts probe() {
        X11DesktopFacts found;
        found.waylandSession = waylandSession;
        if (!connection->isAlive()) {
            found.connected = false;
            return found;
        }
        xcb_connection_t* c = connection->get();
        for (const std::string_view name : captureExtensions)
            if (!connection->hasExtension(*extensionNamed(name)))
                found.missingExtensions.emplace_back(name);
        if (!connection->hasExtension(xcb_shm_id))
            found.missingExtensions.emplace_back(sharedMemoryExtension);

        const xcb_window_t root = connection->root();
        const auto checkCookie = XProperty::request(c, root, supportingCheck, XCB_ATOM_WINDOW, 1);
        const auto supportedCookie = XProperty::request(c, root, supported, XCB_ATOM_ATOM);
        const auto ownerCookie = xcb_get_selection_owner(c, compositorSelection);
        const XProperty rootCheck = XProperty::await(c, checkCookie);
        const XProperty announced = XProperty::await(c, supportedCookie);
        XReply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c, ownerCookie, nullptr));
        found.compositingManager = owner && owner->owner != XCB_NONE;

        // A window manager that has exited leaves its root property behind; the check window
        // itself names itself only while it exists.
        if (const auto wmWindow = rootCheck.firstWord()) {
            const XProperty ownCheck = XProperty::await(
                c, XProperty::request(c, *wmWindow, supportingCheck, XCB_ATOM_WINDOW, 1));
            found.hasWindowManager = ownCheck.firstWord() == wmWindow;
            if (found.hasWindowManager && *wmWindow != checkWindow) {
                // Its destruction is the one sign of an exit that some window managers give.
                const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(c, *wmWindow, XCB_CW_EVENT_MASK, &mask);
                checkWindow = *wmWindow;
            }
        }
        if (found.hasWindowManager) {
            const auto words = announced.words();
            const auto offers = [&](std::string_view hint) {
                return std::ranges::find(words, connection->atoms().get(hint)) != words.end();
            };
            for (const std::string_view hint : windowListHints)
                if (!offers(hint))
                    found.missingHints.emplace_back(hint);
            for (const std::string_view hint : windowControlHints)
                if (!offers(hint))
                    found.missingHints.emplace_back(hint);
        }
        xcb_flush(c);
        found.connected = connection->isAlive();
        if (!found.connected)
            return X11DesktopFacts{.connected = false, .waylandSession = waylandSession};
        return found;
    }

    // Whether `event` may change the facts.
    bool announcesChange(const xcb_generic_event_t& event) const {
        const std::uint8_t type = event.response_type & 0x7f;
        if (xfixesEvents != 0 && type == xfixesEvents + XCB_XFIXES_SELECTION_NOTIFY)
            return true;
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            return change.atom == supportingCheck || change.atom == supported;
        }
        if (type == XCB_DESTROY_NOTIFY)
            return reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == checkWindow;
        return false;
    }

    // Makes the report again; tells the main thread when it changed.
    void publish(std::optional<X11DesktopFacts> newFacts) {
        {
            std::lock_guard lock(mutex);
            if (newFacts)
                facts = std::move(*newFacts);
            AvailabilityReport next = x11AvailabilityReport(facts, existing, startGaps);
            if (next == current)
                return;
            current = std::move(next);
        }
        post([weak = weak_from_this()] {
            if (const auto alive = weak.lock())
                alive->changes.post(changeName);
        });
    }

    // On the watch thread: reads the events so far, reads the facts again after a change.
    std::optional<WatchThread::Wait> prepare() {
        xcb_connection_t* c = connection->get();
        for (;;) {
            bool changed = false;
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                XReply<xcb_generic_event_t> owned(event);
                changed = changed || announcesChange(*event);
            }
            if (!connection->isAlive()) {
                publish(probe());
                return std::nullopt;
            }
            if (!changed)
                break;
            // Events that come in meanwhile are read on the next round.
            publish(probe());
        }
        return WatchThread::Wait{.descriptors = {{xcb_get_file_descriptor(c), POLLIN, 0}}};
    }
};

Result<std::unique_ptr<X11Availability>>
X11Availability::start(const std::string& displayName, bool waylandSession, PostToMainThread post) {
    auto connection = XConnection::open(displayName);
    if (!connection)
        return std::unexpected(connection.error());
    auto state = std::make_shared<State>();
    state->connection = std::move(*connection);
    state->waylandSession = waylandSession;
    state->post = std::move(post);
    AtomCache& atoms = state->connection->atoms();
    state->supportingCheck = atoms.get("_NET_SUPPORTING_WM_CHECK");
    state->supported = atoms.get("_NET_SUPPORTED");
    state->compositorSelection =
        atoms.get("_NET_WM_CM_S" + std::to_string(state->connection->screenNumber()));
    state->selectEvents(state->connection->root());
    state->facts = state->probe();
    state->current = x11AvailabilityReport(state->facts, {}, {});
    auto thread =
        WatchThread::start([state] { return state->prepare(); }, [](std::span<const pollfd>) {});
    if (!thread)
        return std::unexpected(thread.error());
    return std::unique_ptr<X11Availability>(
        new X11Availability(std::move(state), std::move(*thread)));
}

X11Availability::X11Availability(std::shared_ptr<State> state, std::unique_ptr<WatchThread> thread)
    : state(std::move(state)), thread(std::move(thread)) {}

X11Availability::~X11Availability() = default;

void X11Availability::setServices(std::vector<PlatformService> existing,
                                  std::vector<AvailabilityGap> startGaps) {
    {
        std::lock_guard lock(state->mutex);
        state->existing = std::move(existing);
        state->startGaps = std::move(startGaps);
    }
    state->publish(std::nullopt);
}

AvailabilityReport X11Availability::report() const {
    std::lock_guard lock(state->mutex);
    return state->current;
}

std::unique_ptr<Subscription> X11Availability::observeChanges(std::function<void()> onChange) {
    return std::make_unique<ObservationSubscription>(
        state->changes.addObserver(changeName, std::move(onChange)));
}

} // namespace quillet
