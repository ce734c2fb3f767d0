#include "platform/x11/X11Permissions.h"

#include "platform/x11/XProperty.h"

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace quillet {

namespace {

constexpr auto recheckInterval = std::chrono::seconds(1);

// Without the stacking list the plain client list is enough (its order is the mapping order).
constexpr std::array<std::string_view, 1> listAtoms = {"_NET_CLIENT_LIST"};
constexpr std::array<std::string_view, 5> controlAtoms = {
    "_NET_ACTIVE_WINDOW", "_NET_MOVERESIZE_WINDOW", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
    "_NET_FRAME_EXTENTS"};

std::vector<PermissionGap> gapsFor(bool connected, bool hasWindowManager,
                                   const std::vector<std::string>& missingAtoms) {
    if (!connected)
        return {{MissingCapability::serverAccess, "the connection to the X server is closed"}};
    if (!hasWindowManager)
        return {{MissingCapability::windowManager, "no EWMH window manager is running"}};
    std::vector<PermissionGap> gaps;
    for (const std::string& atom : missingAtoms)
        gaps.push_back({MissingCapability::windowManager, atom});
    return gaps;
}

} // namespace

WindowManagerCheck::WindowManagerCheck(std::shared_ptr<XConnection> connection)
    : connection(std::move(connection)) {}

WindowManagerCheck::Support WindowManagerCheck::current() {
    std::lock_guard lock(mutex);
    const auto now = std::chrono::steady_clock::now();
    if (!cached || now - cachedAt >= recheckInterval) {
        cached = query();
        cachedAt = now;
    }
    return *cached;
}

WindowManagerCheck::Support WindowManagerCheck::query() {
    Support support;
    if (!connection->isAlive())
        return support;
    xcb_connection_t* c = connection->get();
    AtomCache& atoms = connection->atoms();
    const xcb_atom_t check = atoms.get("_NET_SUPPORTING_WM_CHECK");
    auto rootCheck =
        XProperty::await(c, XProperty::request(c, connection->root(), check, XCB_ATOM_WINDOW, 1));
    auto supported = XProperty::await(
        c, XProperty::request(c, connection->root(), atoms.get("_NET_SUPPORTED"), XCB_ATOM_ATOM));
    support.connected = connection->isAlive();
    const auto wmWindow = rootCheck.firstWord();
    if (!wmWindow)
        return support;
    // A window manager that has exited leaves its root property behind; the check window
    // itself names itself only while it exists.
    auto ownCheck =
        XProperty::await(c, XProperty::request(c, *wmWindow, check, XCB_ATOM_WINDOW, 1));
    if (ownCheck.firstWord() != wmWindow)
        return support;
    support.hasWindowManager = true;

    const auto words = supported.words();
    const auto offers = [&](std::string_view name) {
        return std::ranges::find(words, atoms.get(name)) != words.end();
    };
    for (std::string_view name : listAtoms)
        if (!offers(name))
            support.missingListAtoms.emplace_back(name);
    for (std::string_view name : controlAtoms)
        if (!offers(name))
            support.missingControlAtoms.emplace_back(name);
    return support;
}

std::vector<PermissionGap> WindowManagerCheck::windowListGaps() {
    const Support support = current();
    return gapsFor(support.connected, support.hasWindowManager, support.missingListAtoms);
}

std::vector<PermissionGap> WindowManagerCheck::windowControlGaps() {
    const Support support = current();
    return gapsFor(support.connected, support.hasWindowManager, support.missingControlAtoms);
}

X11Permissions::X11Permissions(std::shared_ptr<XConnection> server, bool waylandSession)
    : connection(server), waylandSession(waylandSession), windowManager(std::move(server)) {
    const std::pair<xcb_extension_t*, const char*> needed[] = {
        {&xcb_composite_id, "Composite"},
        {&xcb_damage_id, "DAMAGE"},
        {&xcb_xfixes_id, "XFIXES"},
    };
    for (const auto& [extension, name] : needed)
        if (!connection->hasExtension(*extension))
            missingExtensions.push_back({MissingCapability::xExtension, name});
}

std::vector<PermissionGap> X11Permissions::screenCaptureGaps() const {
    if (!connection->isAlive())
        return {{MissingCapability::serverAccess, "the connection to the X server is closed"}};
    std::vector<PermissionGap> gaps = missingExtensions;
    for (PermissionGap& gap : windowManager.windowListGaps())
        gaps.push_back(std::move(gap));
    return gaps;
}

std::vector<PermissionGap> X11Permissions::accessibilityGaps() const {
    return windowManager.windowControlGaps();
}

bool X11Permissions::screenCaptureGranted() const {
    return screenCaptureGaps().empty();
}

bool X11Permissions::requestScreenCapture() {
    return screenCaptureGranted();
}

bool X11Permissions::accessibilityGranted() const {
    return accessibilityGaps().empty();
}

void X11Permissions::requestAccessibility() {}

bool X11Permissions::isWaylandSession() const {
    return waylandSession;
}

} // namespace quillet
