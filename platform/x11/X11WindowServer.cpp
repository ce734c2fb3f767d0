/*
 * Answers window-list queries by asking ClientWindowReader again on every call. frontToBack and
 * single produce Snapshots, which hold the windows and the current desktop. windowList,
 * windowInfo, shareableWindows and shareableWindow filter those snapshots and turn each window
 * into a WindowInfo or a WindowRecord, computed against the snapshot's current desktop. Icons and
 * identities are read as one batch per call, and each result goes back into the slot of the id it
 * belongs to. Observing list changes is passed to the X11WindowListEvents given at construction,
 * when there is one.
 */
#include "platform/x11/X11WindowServer.h"

#include "platform/x11/NetWmIcon.h"

#include <algorithm>

namespace quillet {

namespace {

// Desktop backgrounds are never offered for capture, and neither are panels and docks.
bool isShareable(const ClientWindow& window) {
    return window.kind != WindowKind::desktop && window.kind != WindowKind::dock;
}

} // namespace

X11WindowServer::X11WindowServer(std::shared_ptr<XConnection> connection,
                                 std::unique_ptr<X11WindowListEvents> listEvents)
    : reader(std::move(connection)), listEvents(std::move(listEvents)) {}

// The reader's managedWindows supplies both the windows and the current desktop, and its error
// passes through unchanged.
Result<X11WindowServer::Snapshot> X11WindowServer::frontToBack() {
    return reader.managedWindows();
}

// A single call reads the window and the desktop state together, so the stacking list checked
// below matches the window read.
Result<std::optional<X11WindowServer::Snapshot>> X11WindowServer::single(WindowId id) {
    auto read = reader.readWithDesktopState(static_cast<xcb_window_t>(id));
    if (!read) {
        return std::unexpected(read.error());
    }
    // `window` is empty when the reader found no such window. `state` carries the stacking list
    // and the current desktop.
    auto& [state, window] = *read;
    // Only windows the window manager manages are answered: an id of a frame, a child or an
    // override-redirect window is not a window of the list.
    if (!window ||
        std::find(state.stacking.begin(), state.stacking.end(), id) == state.stacking.end()) {
        return std::optional<Snapshot>();
    }
    // A one-window snapshot, so callers read the window as front() just as they would read the
    // first window of a full list.
    std::vector<ClientWindow> windows;
    windows.push_back(std::move(*window));
    return std::optional<Snapshot>(Snapshot{std::move(windows), state.currentDesktop});
}

Result<std::vector<WindowInfo>> X11WindowServer::windowList(WindowListScope scope) {
    auto snapshot = frontToBack();
    if (!snapshot) {
        return std::unexpected(snapshot.error());
    }
    std::vector<WindowInfo> result;
    for (const ClientWindow& window : snapshot->windows) {
        // isOnScreen depends on the current desktop passed in here, so it is taken from the same
        // snapshot as the windows.
        WindowInfo info = window.info(snapshot->currentDesktop);
        // The onScreen scope drops off-screen windows and also desktop and dock windows. Any other
        // scope keeps every window the reader listed.
        if (scope == WindowListScope::onScreen &&
            (!info.isOnScreen || window.kind == WindowKind::desktop ||
             window.kind == WindowKind::dock)) {
            continue;
        }
        result.push_back(std::move(info));
    }
    return result;
}

Result<std::optional<WindowInfo>> X11WindowServer::windowInfo(WindowId id) {
    auto snapshot = single(id);
    if (!snapshot) {
        return std::unexpected(snapshot.error());
    }
    if (!*snapshot) {
        return std::optional<WindowInfo>();
    }
    const Snapshot& s = **snapshot;
    return std::optional<WindowInfo>(s.windows.front().info(s.currentDesktop));
}

Result<std::vector<WindowRecord>> X11WindowServer::shareableWindows(bool onScreenOnly) {
    auto snapshot = frontToBack();
    if (!snapshot) {
        return std::unexpected(snapshot.error());
    }
    std::vector<WindowRecord> result;
    for (const ClientWindow& window : snapshot->windows) {
        if (!isShareable(window)) {
            continue;
        }
        // The record is built before the on-screen test because isOnScreen is read from the record
        // itself.
        WindowRecord record = window.record(snapshot->currentDesktop);
        if (onScreenOnly && !record.isOnScreen) {
            continue;
        }
        result.push_back(std::move(record));
    }
    return result;
}

Result<std::optional<WindowRecord>> X11WindowServer::shareableWindow(WindowId id) {
    auto snapshot = single(id);
    if (!snapshot) {
        return std::unexpected(snapshot.error());
    }
    // A window that is managed but not shareable is answered the same way as one that is absent.
    if (!*snapshot || !isShareable((*snapshot)->windows.front())) {
        return std::optional<WindowRecord>();
    }
    const Snapshot& s = **snapshot;
    return std::optional<WindowRecord>(s.windows.front().record(s.currentDesktop));
}

std::vector<std::optional<PixelImage>> X11WindowServer::windowIcons(std::span<const WindowId> ids,
                                                                    int pixelSize) {
    // One slot per id. A slot stays empty when the window has no icon, or when iconFromNetWmIcon
    // returns nothing for the requested size.
    std::vector<std::optional<PixelImage>> icons(ids.size());
    // The copy keeps the order of `ids`, so the index forEachIcon passes is also the index into
    // `ids` and `icons`.
    const std::vector<xcb_window_t> windows(ids.begin(), ids.end());
    reader.forEachIcon(windows, [&](std::size_t index, std::span<const std::uint32_t> data) {
        if (auto icon = iconFromNetWmIcon(data, pixelSize)) {
            icons[index] = std::move(*icon);
        }
    });
    return icons;
}

std::vector<std::optional<WindowIdentity>>
X11WindowServer::windowIdentities(std::span<const WindowId> ids) {
    std::vector<std::optional<WindowIdentity>> identities(ids.size());
    const std::vector<xcb_window_t> windows(ids.begin(), ids.end());
    // read() leaves the windows that are gone out and keeps the others in order.
    std::size_t next = 0;
    // A merge of two ordered sequences. Each window read advances `next` past the ids that were
    // skipped. For example, with ids [A, B, C] where B is gone, read gives [A, C]. A fills slot 0
    // and `next` becomes 1. C moves `next` past B to 2, fills slot 2, and `next` becomes 3. Slot 1
    // stays empty.
    for (const ClientWindow& window : reader.read(windows)) {
        while (next < ids.size() && ids[next] != window.id)
            ++next;
        if (next < ids.size())
            identities[next++] = window.identity();
    }
    return identities;
}

Result<std::unique_ptr<Subscription>>
X11WindowServer::observeWindowListChanges(std::function<void()> onChange) {
    // Without an X11WindowListEvents, observing fails instead of handing back a subscription that
    // never fires.
    if (!listEvents)
        return fail(ErrorCode::unavailable, "changes of the window list cannot be watched");
    return listEvents->observe(std::move(onChange));
}

} // namespace quillet
