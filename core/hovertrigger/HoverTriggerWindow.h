// One on-screen window as the pin button's hit test sees it, built by the hover trigger
// controller from the X server's stacking order (managed windows and override-redirect ones
// alike, so popups, tooltips and notifications in front of a corner are seen).
#pragma once

#include "core/geometry/Rect.h"

#include <cstdint>
#include <optional>

namespace quillet {

// The window's _NET_WM_WINDOW_TYPE. Managed windows that name none are `normal` (or `dialog`
// when transient); an override-redirect window that names none is `untypedOverrideRedirect`
// (toolkits leave the type off some of their popups and tooltips).
enum class HoverTriggerWindowType {
    normal,
    dialog,
    utility,
    toolbar,
    menu,
    splash,
    dock,
    desktop,
    dropdownMenu,
    popupMenu,
    combo,
    tooltip,
    notification,
    dnd,
    untypedOverrideRedirect,
};

struct HoverTriggerWindow {
    // The client window's XID.
    std::uint32_t id = 0;
    // _NET_WM_PID; 0 when the window names no process.
    std::int64_t ownerPID = 0;
    // The outer frame, decorations and X border included, in window-server space: what hides
    // the windows behind it.
    Rect bounds = {};
    // The client area below the title bar (from _NET_FRAME_EXTENTS), in window-server space;
    // equal to `bounds` for an undecorated window. The corner is measured here so the button
    // never covers the window manager's own buttons.
    Rect clientBounds = {};
    HoverTriggerWindowType type = HoverTriggerWindowType::normal;
    // _NET_WM_WINDOW_OPACITY as 0..1; 0 for an InputOnly window, which shows nothing.
    double alpha = 1.0;
    // Whether Quillet may pin it; nothing when unknown.
    std::optional<bool> isEligibleForPinning = {};

    friend bool operator==(const HoverTriggerWindow&, const HoverTriggerWindow&) = default;
};

} // namespace quillet
