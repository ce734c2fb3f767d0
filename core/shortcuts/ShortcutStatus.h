// Whether a command's shortcut works right now, and if not, why: what the command line and
// the settings window show next to each binding.
#pragma once

namespace quillet {

enum class ShortcutStatus {
    active,
    // The command has no shortcut (cleared).
    notSet,
    // Another program has the same keys.
    heldByAnotherProgram,
    // The keyboard layout has no key (or no modifier) the binding needs.
    noKeyOnLayout,
    // The binding includes fn, which X11 programs never see.
    needsFunctionKey,
    // An earlier command in the list has the same keys and gets them.
    usedByAnotherCommand,
    // Modifiers alone work only for temporary hide.
    modifierOnlyNotSupported,
    // Global shortcuts (or, for modifiers alone, the key monitor) are not available.
    unavailable,
};

} // namespace quillet
