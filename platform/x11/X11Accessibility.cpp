/*
 * Implements Accessibility on X11 by reading window facts through a ClientWindowReader and sending
 * EWMH or ICCCM client messages to the window manager. Each public per-window query and change
 * goes through client(), which checks window-manager support and rereads the window on every call,
 * so no window state is kept here. Per-process queries go through windowsOf(), which narrows the
 * reader's managed windows to the process's application windows. Destruction and desktop-placement
 * watches go to two event objects started in the constructor; either may be missing, and then only
 * its observe method fails.
 */
#include "platform/x11/X11Accessibility.h"

#include "platform/linux/ProcessExitWatcher.h"
#include "platform/x11/X11Permissions.h"
#include "platform/x11/X11Workspace.h"
#include "platform/x11/XProperty.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quillet {

namespace {

// _NET_MOVERESIZE_WINDOW and _NET_ACTIVE_WINDOW: the request comes from a pager, which
// window managers honour without focus-stealing prevention.
constexpr std::uint32_t sourcePager = 2;
// First word of _NET_MOVERESIZE_WINDOW: gravity in the low byte, bits 8 to 11 select which of x,
// y, width and height apply, and bits 12 and 13 carry the source.
constexpr std::uint32_t gravityNorthWest = 1;
constexpr std::uint32_t moveResizeX = 1u << 8;
constexpr std::uint32_t moveResizeY = 1u << 9;
constexpr std::uint32_t moveResizeWidth = 1u << 10;
constexpr std::uint32_t moveResizeHeight = 1u << 11;
constexpr std::uint32_t moveResizeFromPager = sourcePager << 12;
// ICCCM IconicState, the value WM_CHANGE_STATE takes to minimise.
constexpr std::uint32_t iconicState = 3;

// Desktop backgrounds and docks are not windows an application is controlled through.
bool isApplicationWindow(const ClientWindow& window) {
    return window.kind != WindowKind::desktop && window.kind != WindowKind::dock;
}

std::int32_t whole(double value) {
    return static_cast<std::int32_t>(std::lround(std::clamp(value, -32768.0, 32767.0)));
}

} // namespace

X11Accessibility::X11Accessibility(std::shared_ptr<XConnection> connection,
                                   const X11Availability& availability,
                                   const std::string& displayName, PostToMainThread post)
    : connection(connection), reader(connection), availability(availability) {
    // Each event source opens its own connection; a failure is only logged and leaves the pointer
    // null. post is copied here and moved into the second start.
    auto started = X11AccessibilityEvents::start(displayName, post);
    if (started)
        events = std::move(*started);
    else
        std::fprintf(stderr, "quillet: window destruction cannot be watched: %s\n",
                     started.error().description.c_str());
    auto placements = X11WindowPlacementEvents::start(displayName, std::move(post));
    if (placements)
        placementEvents = std::move(*placements);
    else
        std::fprintf(stderr, "quillet: minimised windows and desktops cannot be watched: %s\n",
                     placements.error().description.c_str());
}

X11Accessibility::~X11Accessibility() = default;

Status X11Accessibility::checkSupport() const {
    // Only the first gap's detail goes into the message.
    const auto gaps = permissionGaps(availability.report(), {PlatformService::windowControl});
    if (gaps.empty())
        return {};
    return fail(ErrorCode::unavailable,
                "the window manager does not support window control (" + gaps.front().detail + ")");
}

bool X11Accessibility::isTrusted() const {
    return checkSupport().has_value();
}

Result<ClientWindow> X11Accessibility::client(WindowId window) {
    if (auto supported = checkSupport(); !supported)
        return std::unexpected(supported.error());
    const xcb_window_t id = window;
    // Reads this one window; an empty result means it no longer exists.
    auto read = reader.read({&id, 1});
    if (read.empty())
        return fail(ErrorCode::notFound, "the window no longer exists");
    return std::move(read.front());
}

Result<std::vector<ClientWindow>> X11Accessibility::windowsOf(ProcessId pid) {
    if (auto supported = checkSupport(); !supported)
        return std::unexpected(supported.error());
    // The reader already narrows by _NET_WM_PID; the loop below also drops desktop and dock
    // windows and refuses a non-positive pid.
    auto managed = reader.managedWindows(pid);
    if (!managed)
        return std::unexpected(managed.error());
    std::vector<ClientWindow> owned;
    for (ClientWindow& window : managed->windows)
        if (pid > 0 && window.pid == pid && isApplicationWindow(window))
            owned.push_back(std::move(window));
    // A running process with no windows yields an empty list, not an error; notFound only when it
    // has also exited.
    if (owned.empty() && !isProcessRunning(pid))
        return fail(ErrorCode::notFound, "the application has quit");
    return owned;
}

Result<std::vector<WindowId>> X11Accessibility::windows(ProcessId pid) {
    auto owned = windowsOf(pid);
    if (!owned)
        return std::unexpected(owned.error());
    std::vector<WindowId> ids;
    for (const ClientWindow& window : *owned)
        ids.push_back(window.id);
    return ids;
}

Result<std::optional<WindowId>> X11Accessibility::focusedWindow(ProcessId pid) {
    auto owned = windowsOf(pid);
    if (!owned)
        return std::unexpected(owned.error());
    xcb_connection_t* c = connection->get();
    // One word of the root's _NET_ACTIVE_WINDOW; when the property is absent, activeId is empty
    // and the first loop matches nothing.
    auto active = XProperty::await(
        c, XProperty::request(c, connection->root(), connection->atoms().get("_NET_ACTIVE_WINDOW"),
                              XCB_ATOM_WINDOW, 1));
    const auto activeId = active.firstWord();
    // A minimised window keeps no focus, even while the window manager still names it active.
    const auto shown = [](const ClientWindow& window) {
        return window.isViewable && !window.isHidden;
    };
    // Both loops go front to back, so the fallback picks the topmost shown window; with none shown
    // the result is an empty optional, not an error.
    for (const ClientWindow& window : *owned)
        if (activeId && window.id == *activeId && shown(window))
            return std::optional<WindowId>(window.id);
    // The application is not in front: its focused window is the one it would show first.
    for (const ClientWindow& window : *owned)
        if (shown(window))
            return std::optional<WindowId>(window.id);
    return std::optional<WindowId>();
}

Result<Point> X11Accessibility::position(WindowId window) {
    auto found = client(window);
    if (!found)
        return std::unexpected(found.error());
    return found->frame().origin();
}

Result<Size> X11Accessibility::size(WindowId window) {
    auto found = client(window);
    if (!found)
        return std::unexpected(found.error());
    return found->frame().size();
}

Result<std::optional<std::string>> X11Accessibility::title(WindowId window) {
    auto found = client(window);
    if (!found)
        return std::unexpected(found.error());
    return found->title;
}

Result<bool> X11Accessibility::isMinimized(WindowId window) {
    auto found = client(window);
    if (!found)
        return std::unexpected(found.error());
    return found->isHidden;
}

Status X11Accessibility::sendToWindowManager(WindowId window, const char* type,
                                             std::initializer_list<std::uint32_t> data) {
    return connection->sendToWindowManager(window, type, data, type);
}

Status X11Accessibility::setPosition(WindowId window, Point topLeft) {
    if (auto found = client(window); !found)
        return std::unexpected(found.error());
    // Width and height go as 0 and are ignored because the flags select only x and y; the
    // existence check above makes a gone window answer notFound instead of sending a request.
    return sendToWindowManager(window, "_NET_MOVERESIZE_WINDOW",
                               {gravityNorthWest | moveResizeX | moveResizeY | moveResizeFromPager,
                                static_cast<std::uint32_t>(whole(topLeft.x)),
                                static_cast<std::uint32_t>(whole(topLeft.y)), 0, 0});
}

Status X11Accessibility::setSize(WindowId window, Size size) {
    auto found = client(window);
    if (!found)
        return std::unexpected(found.error());
    if (!std::isfinite(size.width) || !std::isfinite(size.height))
        return fail(ErrorCode::invalidData, "a window size must be a finite number");
    // The request sizes the client; the outer frame adds the decorations and the X border.
    const FrameExtents& extents = found->frameExtents;
    // Example: 800x600 asked, extents left 2, right 2, top 30, bottom 2, border width 1: the
    // client gets 800-2-2-2 = 794 by 600-30-2-2 = 566. max(1) keeps a size smaller than the
    // decorations at one pixel.
    const int border = 2 * found->borderWidth;
    const auto clientWidth = std::max(1, whole(size.width) - extents.left - extents.right - border);
    const auto clientHeight =
        std::max(1, whole(size.height) - extents.top - extents.bottom - border);
    return sendToWindowManager(
        window, "_NET_MOVERESIZE_WINDOW",
        {gravityNorthWest | moveResizeWidth | moveResizeHeight | moveResizeFromPager, 0, 0,
         static_cast<std::uint32_t>(clientWidth), static_cast<std::uint32_t>(clientHeight)});
}

Status X11Accessibility::activateWindow(WindowId window) {
    // Source pager, the current time as timestamp, and no requesting window.
    return sendToWindowManager(window, "_NET_ACTIVE_WINDOW",
                               {sourcePager, XCB_CURRENT_TIME, XCB_WINDOW_NONE});
}

// Restoring a window that is not hidden succeeds without sending anything.
Status X11Accessibility::setMinimized(WindowId window, bool minimized) {
    auto found = client(window);
    if (!found)
        return std::unexpected(found.error());
    if (minimized)
        return sendToWindowManager(window, "WM_CHANGE_STATE", {iconicState});
    // Activating a minimised window is how a pager restores it.
    if (!found->isHidden)
        return {};
    return activateWindow(window);
}

Status X11Accessibility::raise(WindowId window) {
    if (auto found = client(window); !found)
        return std::unexpected(found.error());
    // Raising is the same activation as restoring, sent once the window is known to exist.
    return activateWindow(window);
}

Result<std::unique_ptr<Subscription>>
X11Accessibility::observeDestruction(WindowId window, std::function<void()> onDestroyed) {
    if (auto supported = checkSupport(); !supported)
        return std::unexpected(supported.error());
    // Null when its watcher failed to start in the constructor; missing support is reported first.
    if (!events)
        return fail(ErrorCode::unavailable, "window destruction cannot be watched");
    return events->watchDestruction(window, std::move(onDestroyed));
}

Result<DesktopPlacementWatch> X11Accessibility::observeDesktopPlacement(
    WindowId window, std::function<void(const WindowDesktopPlacement&)> onChange) {
    if (auto supported = checkSupport(); !supported)
        return std::unexpected(supported.error());
    if (!placementEvents)
        return fail(ErrorCode::unavailable, "window placement cannot be watched");
    return placementEvents->watch(window, std::move(onChange));
}

} // namespace quillet
