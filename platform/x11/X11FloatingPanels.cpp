#include "platform/x11/X11FloatingPanels.h"

#include "platform/x11/XProperty.h"
#include "platform/x11/XReply.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quillet {

namespace {

// _NET_WM_DESKTOP's value for "on every desktop".
constexpr std::uint32_t allDesktops = 0xFFFFFFFF;

// Adds `wanted` to the atom list property, keeping what is there.
// `current` with each of `wanted` it lacks added at the end.
std::vector<xcb_atom_t> mergedAtoms(const XProperty& current,
                                    const std::vector<xcb_atom_t>& wanted) {
    std::vector<xcb_atom_t> atoms(current.words().begin(), current.words().end());
    for (xcb_atom_t atom : wanted)
        if (std::ranges::find(atoms, atom) == atoms.end())
            atoms.push_back(atom);
    return atoms;
}

} // namespace

X11FloatingPanels::X11FloatingPanels(std::shared_ptr<XConnection> connection)
    : connection(std::move(connection)) {}

Status X11FloatingPanels::configurePanel(WindowId window) {
    xcb_connection_t* c = connection->get();
    AtomCache& atoms = connection->atoms();

    const xcb_atom_t state = atoms.get("_NET_WM_STATE");
    const xcb_atom_t protocols = atoms.get("WM_PROTOCOLS");
    const xcb_atom_t takeFocus = atoms.get("WM_TAKE_FOCUS");
    // Both lists are asked for before either is awaited: one round trip for the two.
    const auto stateCookie = XProperty::request(c, window, state, XCB_ATOM_ATOM);
    const auto protocolsCookie = XProperty::request(c, window, protocols, XCB_ATOM_ATOM);
    const auto currentState = XProperty::await(c, stateCookie);
    const auto currentProtocols = XProperty::await(c, protocolsCookie);
    if (currentProtocols.error() != nullptr)
        return std::unexpected(errorFromX(*currentProtocols.error(), "GetProperty WM_PROTOCOLS"));

    // Above other windows, on every desktop (the state, and the desktop number for window
    // managers that only honour that), out of the taskbar and the pager.
    const auto merged = mergedAtoms(currentState, {atoms.get("_NET_WM_STATE_ABOVE"),
                                                   atoms.get("_NET_WM_STATE_STICKY"),
                                                   atoms.get("_NET_WM_STATE_SKIP_TASKBAR"),
                                                   atoms.get("_NET_WM_STATE_SKIP_PAGER")});
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(merged.size()), merged.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atoms.get("_NET_WM_DESKTOP"),
                        XCB_ATOM_CARDINAL, 32, 1, &allDesktops);

    // The toolkit already says "no input" in WM_HINTS, but it also offers WM_TAKE_FOCUS, and a
    // window manager then hands the panel the focus on a click (and takes it from the user's
    // window). Without that protocol the panel is a "no input" window that is never focused.
    std::vector<xcb_atom_t> kept;
    for (std::uint32_t atom : currentProtocols.words())
        if (atom != takeFocus)
            kept.push_back(atom);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(kept.size()), kept.data());

    // One round trip, so the server has applied all of this before the toolkit's own
    // connection maps the window.
    XErrorPtr error(
        xcb_request_check(c, xcb_change_property_checked(c, XCB_PROP_MODE_APPEND, window, protocols,
                                                         XCB_ATOM_ATOM, 32, 0, nullptr)));
    if (error)
        return std::unexpected(errorFromX(*error, "ChangeProperty"));
    return {};
}

} // namespace quillet
