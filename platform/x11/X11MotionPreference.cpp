#include "platform/x11/X11MotionPreference.h"

#include "platform/x11/XProperty.h"
#include "platform/x11/XReply.h"
#include "platform/x11/XSettings.h"

#include <QSocketNotifier>

#include <cstdio>
#include <span>

namespace quillet {

namespace {

constexpr std::string_view animationsSetting = "Gtk/EnableAnimations";

// The number of the connection's default screen, which names its settings selection.
int screenNumber(XConnection& connection) {
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; roots.rem; ++i, xcb_screen_next(&roots)) {
        if (roots.data->root == connection.root())
            return i;
    }
    return 0;
}

bool reducesMotion(const XProperty& property) {
    const auto bytes = property.bytes();
    if (!bytes)
        return false;
    const auto settings = parseXSettings(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    if (!settings) {
        std::fprintf(stderr, "quillet: %s; animations stay on\n",
                     settings.error().description.c_str());
        return false;
    }
    const auto found = settings->find(std::string(animationsSetting));
    if (found == settings->end())
        return false;
    const auto* enabled = std::get_if<std::int32_t>(&found->second);
    return enabled != nullptr && *enabled == 0;
}

} // namespace

Result<std::unique_ptr<X11MotionPreference>>
X11MotionPreference::create(const std::string& displayName) {
    auto connection = XConnection::open(displayName);
    if (!connection)
        return std::unexpected(connection.error());
    std::unique_ptr<X11MotionPreference> preference(new X11MotionPreference(*connection));
    preference->reload();
    preference->processEvents();
    return preference;
}

X11MotionPreference::X11MotionPreference(std::shared_ptr<XConnection> c)
    : connection(std::move(c)) {
    AtomCache& atoms = connection->atoms();
    selection = atoms.get("_XSETTINGS_S" + std::to_string(screenNumber(*connection)));
    settingsAtom = atoms.get("_XSETTINGS_SETTINGS");
    managerAtom = atoms.get("MANAGER");
    // A settings manager that starts announces itself with MANAGER to the root's
    // StructureNotify listeners; listen before looking for one so none is missed.
    watch(connection->root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection->get()),
                                                 QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { processEvents(); });
}

X11MotionPreference::~X11MotionPreference() = default;

std::unique_ptr<Subscription> X11MotionPreference::observeChanges(std::function<void()> onChange) {
    return observers.add(std::move(onChange));
}

void X11MotionPreference::watch(xcb_window_t window, std::uint32_t mask) {
    // Event masks are per connection: the window's owner sees no difference. A window that is
    // already gone answers BadWindow, which is dropped; reload() then finds no property.
    xcb_discard_reply(connection->get(), xcb_change_window_attributes_checked(
                                             connection->get(), window, XCB_CW_EVENT_MASK, &mask)
                                             .sequence);
}

void X11MotionPreference::reload() {
    xcb_connection_t* c = connection->get();
    XReply<xcb_get_selection_owner_reply_t> found(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    const xcb_window_t current = found ? found->owner : xcb_window_t{XCB_NONE};
    if (current != owner) {
        if (owner != XCB_NONE)
            watch(owner, XCB_EVENT_MASK_NO_EVENT);
        owner = current;
        if (owner != XCB_NONE)
            watch(owner, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    }

    bool value = false;
    if (owner != XCB_NONE) {
        // Read after watching, so a change made in between still arrives as an event.
        value = reducesMotion(XProperty::await(c, XProperty::request(c, owner, settingsAtom)));
    }
    if (value == reduce)
        return;
    reduce = value;
    // Last: a callback may destroy this object.
    observers.notify();
}

bool X11MotionPreference::concernsSettings(const xcb_generic_event_t& event) const {
    switch (event.response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        return e.window == owner && e.atom == settingsAtom;
    }
    case XCB_DESTROY_NOTIFY:
        return reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == owner;
    case XCB_CLIENT_MESSAGE: {
        const auto& e = reinterpret_cast<const xcb_client_message_event_t&>(event);
        return e.type == managerAtom && e.format == 32 && e.data.data32[1] == selection;
    }
    default:
        return false;
    }
}

void X11MotionPreference::processEvents() {
    // Replies awaited in reload() can pull events off the socket without the notifier seeing
    // them, so the queue is drained again after every reload.
    bool relevant = true;
    while (relevant) {
        relevant = false;
        while (XReply<xcb_generic_event_t> event{xcb_poll_for_event(connection->get())}) {
            relevant = relevant || concernsSettings(*event);
        }
        if (relevant)
            reload();
    }
}

} // namespace quillet
