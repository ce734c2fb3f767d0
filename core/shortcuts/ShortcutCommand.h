// The commands that can have a global shortcut, in the order every list of them uses
// (settings rows, registration, hot-key ids 1-9), with their stored names, default
// bindings and the action each delivers.
#pragma once

#include "core/shortcuts/GlobalShortcutAction.h"
#include "core/shortcuts/ShortcutBinding.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace quillet {

enum class ShortcutCommand {
    pinFrontmost,
    pinRegion,
    togglePanels,
    temporaryHide,
    toggleCapture,
    closePanels,
    arrangePanels,
    cyclePlacement,
    locateCursor,
};

inline constexpr std::array<ShortcutCommand, 9> allShortcutCommands = {
    ShortcutCommand::pinFrontmost,  ShortcutCommand::pinRegion,      ShortcutCommand::togglePanels,
    ShortcutCommand::temporaryHide, ShortcutCommand::toggleCapture,  ShortcutCommand::closePanels,
    ShortcutCommand::arrangePanels, ShortcutCommand::cyclePlacement, ShortcutCommand::locateCursor};

// The case name; stored as part of the preference keys, so it never changes.
std::string_view rawValue(ShortcutCommand command);
std::optional<ShortcutCommand> shortcutCommandFromRawValue(std::string_view raw);

// Position in allShortcutCommands, from 0.
std::size_t indexOf(ShortcutCommand command);

ShortcutBinding defaultBinding(ShortcutCommand command);

// What a press of the command's shortcut delivers; for temporaryHide, `held` says whether
// the shortcut went down or up (every other command ignores it).
GlobalShortcutAction actionFor(ShortcutCommand command, bool held = true);

// Only temporary hide works while its keys are held, so only it can be bound to
// modifiers alone.
inline bool acceptsModifierOnlyBinding(ShortcutCommand command) {
    return command == ShortcutCommand::temporaryHide;
}

} // namespace quillet
