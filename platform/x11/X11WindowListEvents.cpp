#include "platform/x11/X11WindowListEvents.h"

#include "platform/x11/XReply.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cstdint>
#include <cstdio>

namespace quillet {

Result<std::unique_ptr<X11WindowListEvents>>
X11WindowListEvents::create(const std::string& displayName) {
    auto connection = XConnection::open(displayName);
    if (!connection)
        return std::unexpected(connection.error());
    return std::unique_ptr<X11WindowListEvents>(new X11WindowListEvents(*connection));
}

X11WindowListEvents::X11WindowListEvents(std::shared_ptr<XConnection> c)
    : connection(std::move(c)), reader(connection), observers([this](bool on) { listen(on); }) {
    AtomCache& atoms = connection->atoms();
    clientList = atoms.get("_NET_CLIENT_LIST");
    clientListStacking = atoms.get("_NET_CLIENT_LIST_STACKING");
    // What ClientWindow::identity() is made of.
    for (const char* name : {"_NET_WM_NAME", "WM_NAME", "WM_CLASS", "WM_WINDOW_ROLE",
                             "_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE"})
        identityProperties.insert(atoms.get(name));
    notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection->get()),
                                                 QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { processEvents(); });
}

X11WindowListEvents::~X11WindowListEvents() = default;

std::unique_ptr<Subscription> X11WindowListEvents::observe(std::function<void()> onChange) {
    return observers.add(std::move(onChange));
}

void X11WindowListEvents::listen(bool on) {
    listening = on;
    if (on) {
        // Listen before the first reading, so a change in between still arrives as an event.
        // That reading is the baseline: nothing has changed yet.
        select(connection->root(), XCB_EVENT_MASK_PROPERTY_CHANGE);
        rereadList();
        return;
    }
    select(connection->root(), XCB_EVENT_MASK_NO_EVENT);
    for (xcb_window_t window : listed)
        select(window, XCB_EVENT_MASK_NO_EVENT);
    xcb_flush(connection->get());
    listed.clear();
}

void X11WindowListEvents::select(xcb_window_t window, std::uint32_t mask) {
    // Event masks are per connection: the window's owner sees no difference. A window that
    // is gone answers BadWindow, which arrives as an event and is dropped.
    xcb_change_window_attributes(connection->get(), window, XCB_CW_EVENT_MASK, &mask);
}

bool X11WindowListEvents::rereadList() {
    auto state = reader.desktopState();
    // No window manager (yet): no windows are listed.
    const std::set<xcb_window_t> now =
        state ? std::set<xcb_window_t>(state->stacking.begin(), state->stacking.end())
              : std::set<xcb_window_t>();
    if (now == listed)
        return false;
    for (xcb_window_t window : now)
        if (!listed.contains(window))
            select(window, XCB_EVENT_MASK_PROPERTY_CHANGE);
    for (xcb_window_t window : listed)
        if (!now.contains(window))
            select(window, XCB_EVENT_MASK_NO_EVENT);
    xcb_flush(connection->get());
    listed = now;
    return true;
}

bool X11WindowListEvents::isListChange(const xcb_generic_event_t& event) const {
    if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    return e.window == connection->root() && (e.atom == clientList || e.atom == clientListStacking);
}

bool X11WindowListEvents::isIdentityChange(const xcb_generic_event_t& event) const {
    if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    return listed.contains(e.window) && identityProperties.contains(e.atom);
}

void X11WindowListEvents::processEvents() {
    // Replies awaited while rereading can pull events off the socket without the notifier
    // seeing them, so the queue is drained again after every reading.
    bool reread = true;
    while (reread) {
        reread = false;
        while (XReply<xcb_generic_event_t> event{xcb_poll_for_event(connection->get())}) {
            // Events sent before the last observer left are of no interest.
            if (!listening)
                continue;
            if (isListChange(*event))
                reread = true;
            else if (isIdentityChange(*event))
                scheduleDelivery();
        }
        if (reread && rereadList())
            scheduleDelivery();
    }
    if (!connection->isAlive() && !reportedLoss) {
        reportedLoss = true;
        notifier->setEnabled(false);
        std::fprintf(stderr, "quillet: the window list watch lost its X connection\n");
    }
}

void X11WindowListEvents::scheduleDelivery() {
    if (deliveryPending)
        return;
    deliveryPending = true;
    // The notifier as context: a delivery still queued when this object goes is dropped.
    QTimer::singleShot(0, notifier.get(), [this] { deliver(); });
}

void X11WindowListEvents::deliver() {
    deliveryPending = false;
    // Last: a callback may destroy this object.
    observers.notify();
}

} // namespace quillet
