/*
 * Reads the window manager's state and the facts each window publishes, from X, in batches. send
 * queues every request for a window without waiting, and receive then takes each of those replies
 * in order to build a ClientWindow. Each send must be followed by exactly one receive with the
 * same Requests. desktopState reads the root window's lists. managedWindows and read send all
 * requests before receiving any, so a whole window list costs about one round trip. naming filters
 * windows by _NET_WM_PID, and forEachIcon fetches icons eight windows at a time.
 */
#include "platform/x11/ClientWindowReader.h"

#include "platform/x11/XProperty.h"
#include "platform/x11/XText.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <unistd.h>
#include <utility>

namespace quillet {

namespace {

// /proc/<pid>/comm without its newline; nothing when the process is gone.
std::optional<std::string> processName(ProcessId pid) {
    // getline drops the newline, and an empty name counts as no name.
    std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    if (!file || !std::getline(file, name) || name.empty()) {
        return std::nullopt;
    }
    return validUtf8(name);
}

std::string localHostName() {
    std::array<char, 256> buffer{};
    // The buffer is zeroed and gethostname is given one byte less than its size, so the result
    // stays NUL-terminated even if the name is cut short.
    if (gethostname(buffer.data(), buffer.size() - 1) != 0) {
        return {};
    }
    return buffer.data();
}

// Text of a property written by a client: UTF8_STRING as it is (repaired when broken),
// everything else (STRING, and COMPOUND_TEXT in its Latin-1 default) as Latin-1.
std::optional<std::string> textOf(const XProperty& property, xcb_atom_t utf8String) {
    auto bytes = property.bytes();
    if (!bytes) {
        return std::nullopt;
    }
    // Trailing NULs are removed before the text is converted.
    auto text = withoutTrailingNuls(*bytes);
    return property.type() == utf8String ? validUtf8(text) : utf8FromLatin1(text);
}

bool vanished(const XProperty& property) {
    return isVanishedWindowError(property.error());
}

} // namespace

// send fills these fields positionally, so their order must match the order of the initializers in
// send.
struct ClientWindowReader::Requests {
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t position;
    xcb_get_property_cookie_t frameExtents;
    xcb_get_property_cookie_t state;
    xcb_get_property_cookie_t desktop;
    xcb_get_property_cookie_t type;
    xcb_get_property_cookie_t transientFor;
    xcb_get_property_cookie_t pid;
    xcb_get_property_cookie_t clientMachine;
    xcb_get_property_cookie_t netName;
    xcb_get_property_cookie_t name;
    xcb_get_property_cookie_t wmClass;
    xcb_get_property_cookie_t opacity;
    xcb_get_property_cookie_t gtkApplicationId;
    xcb_get_property_cookie_t kdeDesktopFile;
    xcb_get_property_cookie_t role;
};

// The host name is read once here and compared against WM_CLIENT_MACHINE on every receive.
ClientWindowReader::ClientWindowReader(std::shared_ptr<XConnection> connection)
    : connection(std::move(connection)), hostName(localHostName()) {}

// Also filled positionally, by sendDesktopState.
struct ClientWindowReader::DesktopRequests {
    xcb_get_property_cookie_t stacking;
    xcb_get_property_cookie_t clientList;
    xcb_get_property_cookie_t desktop;
};

ClientWindowReader::DesktopRequests ClientWindowReader::sendDesktopState() {
    xcb_connection_t* c = connection->get();
    AtomCache& atoms = connection->atoms();
    const xcb_window_t root = connection->root();
    return DesktopRequests{
        XProperty::request(c, root, atoms.get("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW),
        XProperty::request(c, root, atoms.get("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW),
        XProperty::request(c, root, atoms.get("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL),
    };
}

Result<DesktopState> ClientWindowReader::receiveDesktopState(DesktopRequests& r) {
    xcb_connection_t* c = connection->get();
    // All three replies are taken before the connection is checked, so none is left waiting in
    // xcb.
    XProperty stacking = XProperty::await(c, r.stacking);
    XProperty clientList = XProperty::await(c, r.clientList);
    XProperty desktop = XProperty::await(c, r.desktop);
    if (!connection->isAlive()) {
        return fail(ErrorCode::unavailable, "the connection to the X server is closed");
    }

    DesktopState state;
    // Without the stacking list the plain client list still says which windows exist; its
    // order is the order they were mapped in.
    const XProperty& list = stacking.exists() ? stacking : clientList;
    if (!list.exists()) {
        return fail(ErrorCode::unavailable, "no window manager publishes the window list");
    }
    auto windows = list.words();
    state.stacking.assign(windows.begin(), windows.end());
    // The current desktop is left absent when _NET_CURRENT_DESKTOP is not published.
    state.currentDesktop = desktop.firstWord();
    return state;
}

Result<DesktopState> ClientWindowReader::desktopState() {
    if (!connection->isAlive()) {
        return fail(ErrorCode::unavailable, "the connection to the X server is closed");
    }
    DesktopRequests requests = sendDesktopState();
    return receiveDesktopState(requests);
}

// Sends the desktop-state and window requests together, so they share one round trip. The result
// succeeds while the window part is nullopt when the window has vanished.
Result<std::pair<DesktopState, std::optional<ClientWindow>>>
ClientWindowReader::readWithDesktopState(xcb_window_t window) {
    if (!connection->isAlive()) {
        return fail(ErrorCode::unavailable, "the connection to the X server is closed");
    }
    DesktopRequests stateRequests = sendDesktopState();
    Requests windowRequests = send(window);
    // Both replies are taken before either is judged, so none is left behind in xcb.
    auto state = receiveDesktopState(stateRequests);
    auto read = receive(window, windowRequests);
    if (!state)
        return std::unexpected(state.error());
    return std::pair{std::move(*state), std::move(read)};
}

Result<ManagedWindows> ClientWindowReader::managedWindows(std::optional<ProcessId> of) {
    auto state = desktopState();
    if (!state)
        return std::unexpected(state.error());
    // _NET_CLIENT_LIST_STACKING lists windows bottom to top, so the reverse puts the topmost
    // first. With the plain client list as fallback, the most recently mapped window comes first.
    std::reverse(state->stacking.begin(), state->stacking.end());
    return ManagedWindows{read(of ? naming(state->stacking, *of) : state->stacking),
                          state->currentDesktop};
}

// Windows that vanished are dropped, so the result can be shorter than the input, and its indices
// do not match the input's.
std::vector<ClientWindow> ClientWindowReader::read(std::span<const xcb_window_t> windows) {
    std::vector<Requests> requests;
    requests.reserve(windows.size());
    for (xcb_window_t window : windows) {
        requests.push_back(send(window));
    }
    std::vector<ClientWindow> result;
    result.reserve(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (auto window = receive(windows[i], requests[i])) {
            result.push_back(std::move(*window));
        }
    }
    return result;
}

std::vector<xcb_window_t> ClientWindowReader::naming(std::span<const xcb_window_t> windows,
                                                     ProcessId pid) {
    xcb_connection_t* c = connection->get();
    const xcb_atom_t property = connection->atoms().get("_NET_WM_PID");
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (xcb_window_t window : windows)
        cookies.push_back(XProperty::request(c, window, property, XCB_ATOM_CARDINAL, 1));
    std::vector<xcb_window_t> named;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const auto value = XProperty::await(c, cookies[i]).firstWord();
        // A pid of 0 or less matches no window, so the result is then empty.
        if (pid > 0 && value && *value == static_cast<std::uint32_t>(pid))
            named.push_back(windows[i]);
    }
    return named;
}

// take receives the window's index in windows together with its icon words, which are empty when
// there is no icon. For example, 20 windows are read in batches 0 to 7, 8 to 15 and 16 to 19, and
// cookies[i - start] maps an index back to its slot in the batch.
void ClientWindowReader::forEachIcon(std::span<const xcb_window_t> windows, const IconTaker& take) {
    xcb_connection_t* c = connection->get();
    const xcb_atom_t property = connection->atoms().get("_NET_WM_ICON");
    // Toolkits publish several sizes up to 256 x 256 and more; 4 Mi words cover them all.
    constexpr std::uint32_t maxWords = 1u << 22;
    // Typical icon sets are a few hundred kilobytes: a batch stays in the low megabytes.
    constexpr std::size_t batchSize = 8;
    std::vector<xcb_get_property_cookie_t> cookies;
    for (std::size_t start = 0; start < windows.size(); start += batchSize) {
        const std::size_t end = std::min(windows.size(), start + batchSize);
        cookies.clear();
        for (std::size_t i = start; i < end; ++i)
            cookies.push_back(
                XProperty::request(c, windows[i], property, XCB_ATOM_CARDINAL, maxWords));
        for (std::size_t i = start; i < end; ++i)
            take(i, XProperty::await(c, cookies[i - start]).words());
    }
}

ClientWindowReader::Requests ClientWindowReader::send(xcb_window_t window) {
    xcb_connection_t* c = connection->get();
    AtomCache& atoms = connection->atoms();
    // Text properties are requested with type ANY, so both UTF8_STRING and STRING replies come
    // back and textOf can tell them apart.
    auto property = [&](const char* name, xcb_atom_t type = XCB_GET_PROPERTY_TYPE_ANY) {
        return XProperty::request(c, window, atoms.get(name), type);
    };
    return Requests{
        xcb_get_window_attributes(c, window),
        xcb_get_geometry(c, window),
        xcb_translate_coordinates(c, window, connection->root(), 0, 0),
        property("_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL),
        property("_NET_WM_STATE", XCB_ATOM_ATOM),
        property("_NET_WM_DESKTOP", XCB_ATOM_CARDINAL),
        property("_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM),
        XProperty::request(c, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW),
        property("_NET_WM_PID", XCB_ATOM_CARDINAL),
        XProperty::request(c, window, XCB_ATOM_WM_CLIENT_MACHINE),
        property("_NET_WM_NAME"),
        XProperty::request(c, window, XCB_ATOM_WM_NAME),
        XProperty::request(c, window, XCB_ATOM_WM_CLASS),
        property("_NET_WM_WINDOW_OPACITY", XCB_ATOM_CARDINAL),
        property("_GTK_APPLICATION_ID"),
        property("_KDE_NET_WM_DESKTOP_FILE"),
        property("WM_WINDOW_ROLE"),
    };
}

std::optional<ClientWindow> ClientWindowReader::receive(xcb_window_t window, Requests& r) {
    xcb_connection_t* c = connection->get();
    AtomCache& atoms = connection->atoms();

    // Every reply is taken, even after the first error, so none is left behind in xcb.
    xcb_generic_error_t* error = nullptr;
    XReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, r.attributes, &error));
    XErrorPtr attributesError(error);
    error = nullptr;
    XReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, r.geometry, &error));
    XErrorPtr geometryError(error);
    error = nullptr;
    XReply<xcb_translate_coordinates_reply_t> position(
        xcb_translate_coordinates_reply(c, r.position, &error));
    XErrorPtr positionError(error);
    XProperty frameExtents = XProperty::await(c, r.frameExtents);
    XProperty state = XProperty::await(c, r.state);
    XProperty desktop = XProperty::await(c, r.desktop);
    XProperty type = XProperty::await(c, r.type);
    XProperty transientFor = XProperty::await(c, r.transientFor);
    XProperty pid = XProperty::await(c, r.pid);
    XProperty clientMachine = XProperty::await(c, r.clientMachine);
    XProperty netName = XProperty::await(c, r.netName);
    XProperty name = XProperty::await(c, r.name);
    XProperty wmClass = XProperty::await(c, r.wmClass);
    XProperty opacity = XProperty::await(c, r.opacity);
    XProperty gtkApplicationId = XProperty::await(c, r.gtkApplicationId);
    XProperty kdeDesktopFile = XProperty::await(c, r.kdeDesktopFile);
    XProperty role = XProperty::await(c, r.role);

    // A missing attributes, geometry or position reply, or a vanished-window error on one of the
    // listed properties, drops the window. Errors on the other properties simply leave them
    // absent.
    if (!attributes || !geometry || !position || vanished(frameExtents) || vanished(state) ||
        vanished(type) || vanished(netName) || vanished(name) || vanished(wmClass)) {
        return std::nullopt;
    }

    ClientWindow w;
    w.id = window;
    w.isViewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    w.clientRect = {double(position->dst_x), double(position->dst_y), double(geometry->width),
                    double(geometry->height)};
    w.borderWidth = geometry->border_width;

    // The words are in left, right, top, bottom order, the same order as FrameExtents' fields.
    if (auto e = frameExtents.words(); e.size() >= 4) {
        w.frameExtents = {int(e[0]), int(e[1]), int(e[2]), int(e[3])};
    }
    const xcb_atom_t hidden = atoms.get("_NET_WM_STATE_HIDDEN");
    const xcb_atom_t sticky = atoms.get("_NET_WM_STATE_STICKY");
    for (std::uint32_t atom : state.words()) {
        w.isHidden = w.isHidden || atom == hidden;
        w.isSticky = w.isSticky || atom == sticky;
    }
    w.desktop = desktop.firstWord();
    const auto declared = declaredKind(type.words());
    // A window that names no known type becomes a dialog if it is transient for another window,
    // and normal otherwise.
    w.kind = declared.value_or(transientFor.exists() ? WindowKind::dialog : WindowKind::normal);
    w.hasWindowType = declared.has_value();

    const xcb_atom_t utf8String = atoms.get("UTF8_STRING");
    // A pid names a process of the machine the client runs on; a client on another host
    // (ssh -X) would point us at an unrelated local process.
    auto machine = textOf(clientMachine, utf8String);
    // A missing or empty WM_CLIENT_MACHINE counts as this machine.
    const bool isLocal = !machine || machine->empty() || *machine == hostName;
    // A pid of 0, or any value above 0x7fffffff, is ignored, which leaves pid at 0.
    if (auto value = pid.firstWord(); value && isLocal && *value > 0 && *value <= 0x7fffffffu) {
        w.pid = static_cast<ProcessId>(*value);
    }

    // _NET_WM_NAME takes precedence; WM_NAME is used only when the former is absent.
    w.title = textOf(netName, utf8String);
    if (!w.title) {
        w.title = textOf(name, utf8String);
    }
    if (auto bytes = wmClass.bytes()) {
        std::tie(w.wmInstance, w.wmClass) = splitWmClass(*bytes);
    }
    // The GTK id is tried before the KDE one, and an empty value is skipped in favour of the next.
    for (const XProperty* id : {&gtkApplicationId, &kdeDesktopFile}) {
        if (auto text = textOf(*id, utf8String); text && !text->empty()) {
            w.desktopFileId = std::move(text);
            break;
        }
    }
    w.role = textOf(role, utf8String);
    // /proc is read only when there is no WM_CLASS class and the pid is local, since
    // applicationName needs it only then.
    if (!w.wmClass && w.pid > 0) {
        w.processName = processName(w.pid);
    }
    if (auto value = opacity.firstWord()) {
        // The full 32-bit range maps onto 0 to 1: 0xffffffff gives 1.0 and 0 gives 0.0.
        w.opacity = double(*value) / double(0xffffffffu);
    }
    return w;
}

// Returns the kind of the first type in the window's list that matches a known name. Each
// comparison calls atoms.get, which interns a name only on its first use and is served from the
// cache after that.
std::optional<WindowKind> ClientWindowReader::declaredKind(std::span<const std::uint32_t> types) {
    AtomCache& atoms = connection->atoms();
    static constexpr std::pair<const char*, WindowKind> known[] = {
        {"_NET_WM_WINDOW_TYPE_NORMAL", WindowKind::normal},
        {"_NET_WM_WINDOW_TYPE_DIALOG", WindowKind::dialog},
        {"_NET_WM_WINDOW_TYPE_UTILITY", WindowKind::utility},
        {"_NET_WM_WINDOW_TYPE_TOOLBAR", WindowKind::toolbar},
        {"_NET_WM_WINDOW_TYPE_MENU", WindowKind::menu},
        {"_NET_WM_WINDOW_TYPE_SPLASH", WindowKind::splash},
        {"_NET_WM_WINDOW_TYPE_DOCK", WindowKind::dock},
        {"_NET_WM_WINDOW_TYPE_DESKTOP", WindowKind::desktop},
        {"_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", WindowKind::dropdownMenu},
        {"_NET_WM_WINDOW_TYPE_POPUP_MENU", WindowKind::popupMenu},
        {"_NET_WM_WINDOW_TYPE_COMBO", WindowKind::combo},
        {"_NET_WM_WINDOW_TYPE_TOOLTIP", WindowKind::tooltip},
        {"_NET_WM_WINDOW_TYPE_NOTIFICATION", WindowKind::notification},
        {"_NET_WM_WINDOW_TYPE_DND", WindowKind::dnd},
    };
    // The list is in order of preference; types we do not know are skipped.
    for (std::uint32_t type : types) {
        for (const auto& [name, kind] : known) {
            if (type == atoms.get(name)) {
                return kind;
            }
        }
    }
    return std::nullopt;
}

} // namespace quillet
