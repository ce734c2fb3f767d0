// What a pinned source window is doing, as far as the mini window's picture is concerned: live
// (on the current desktop and not minimised, even when other windows cover it, since capture
// goes on under them), minimised, or on another desktop. Only the window manager's own account
// counts (its properties, read when they change), never a guess from frames that stop coming.
// A state other than live carries a small mark over the last picture, with its own text.
#pragma once

#include "core/localization/LocalizedMessage.h"

#include <cstdint>
#include <optional>

namespace quillet {

// A desktop number that stands for every desktop (a sticky window).
inline constexpr std::uint32_t everyDesktop = 0xffffffffu;

// What the window manager says about a window's place on the desktops.
struct WindowDesktopPlacement {
    // Minimised, as the window manager's own state says (hidden until restored).
    bool isMinimized = false;
    // Not shown, as the older convention says; some window managers say it of windows on
    // other desktops as well as of minimised ones.
    bool isIconic = false;
    // Shown on every desktop, whatever its desktop number says.
    bool isSticky = false;
    // The window's desktop; nothing when it names none.
    std::optional<std::uint32_t> desktop = {};
    // The desktop being shown; nothing when the window manager publishes none.
    std::optional<std::uint32_t> currentDesktop = {};

    friend bool operator==(const WindowDesktopPlacement&, const WindowDesktopPlacement&) = default;
};

enum class SourceWindowState {
    live,
    minimized,
    onAnotherDesktop,
};

// Minimised wins over the desktop: restoring it is what brings it back. Iconic alone means
// minimised only where the desktop does not explain it. A window or a window manager that
// names no desktop leaves the desktop out of it.
SourceWindowState sourceWindowState(const WindowDesktopPlacement& placement);

// The text of the mark a mini window shows over its last picture; nothing while live.
std::optional<LocalizedMessage> sourceStateMark(SourceWindowState state);

} // namespace quillet
