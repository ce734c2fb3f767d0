/*
 * Maps each shortcut command to its stored name, its default binding and the action it delivers,
 * each through a switch over the enum. The name lookup goes the other way by scanning
 * allShortcutCommands, so it finds only the commands listed there.
 */
#include "core/shortcuts/ShortcutCommand.h"

#include "core/shortcuts/KeyModifiers.h"

namespace quillet {

namespace {

// Alt plus Super, the modifier pair shared by most defaults.
constexpr std::uint64_t optionCommand = modifier::option | modifier::command;

ShortcutBinding keyBinding(KeyCode keyCode, std::uint64_t modifiers, const char* label) {
    return ShortcutBinding{keyCode, modifiers, label};
}

} // namespace

std::string_view rawValue(ShortcutCommand command) {
    switch (command) {
    case ShortcutCommand::pinFrontmost:
        return "pinFrontmost";
    case ShortcutCommand::pinRegion:
        return "pinRegion";
    case ShortcutCommand::togglePanels:
        return "togglePanels";
    case ShortcutCommand::temporaryHide:
        return "temporaryHide";
    case ShortcutCommand::toggleCapture:
        return "toggleCapture";
    case ShortcutCommand::closePanels:
        return "closePanels";
    case ShortcutCommand::arrangePanels:
        return "arrangePanels";
    case ShortcutCommand::cyclePlacement:
        return "cyclePlacement";
    case ShortcutCommand::locateCursor:
        return "locateCursor";
    }
    // Reached only for a value outside the enumerators; it falls back to the first command's name,
    // as the other two switches fall back to the first command.
    return "pinFrontmost";
}

std::optional<ShortcutCommand> shortcutCommandFromRawValue(std::string_view raw) {
    // A linear scan comparing against each stored name; an unknown or empty string yields nothing.
    for (const ShortcutCommand command : allShortcutCommands)
        if (rawValue(command) == raw)
            return command;
    return std::nullopt;
}

std::size_t indexOf(ShortcutCommand command) {
    // Valid because the enumerators are declared in the same order as allShortcutCommands,
    // starting at 0; reordering either one breaks it.
    return static_cast<std::size_t>(command);
}

// Key codes are virtual key codes of the stored format: 35 is the P key in the key-name table used
// for parsing text.
ShortcutBinding defaultBinding(ShortcutCommand command) {
    switch (command) {
    case ShortcutCommand::pinFrontmost:
        return keyBinding(35, optionCommand, "P");
    case ShortcutCommand::pinRegion:
        return keyBinding(3, optionCommand, "F");
    case ShortcutCommand::togglePanels:
        return keyBinding(11, optionCommand, "B");
    case ShortcutCommand::temporaryHide:
        // The only modifier-only default, in line with acceptsModifierOnlyBinding: fn alone,
        // labelled as such.
        return ShortcutBinding{std::nullopt, modifier::function, "fn"};
    case ShortcutCommand::toggleCapture:
        return keyBinding(46, optionCommand, "M");
    case ShortcutCommand::closePanels:
        return keyBinding(13, optionCommand, "W");
    case ShortcutCommand::arrangePanels:
        return keyBinding(17, optionCommand, "T");
    case ShortcutCommand::cyclePlacement:
        // Adds Ctrl to Alt+Super, so its keycaps read Ctrl, Alt, Super, D.
        return keyBinding(2, modifier::control | optionCommand, "D");
    case ShortcutCommand::locateCursor:
        return keyBinding(15, optionCommand, "R");
    }
    return keyBinding(35, optionCommand, "P");
}

GlobalShortcutAction actionFor(ShortcutCommand command, bool held) {
    switch (command) {
    case ShortcutCommand::pinFrontmost:
        return GlobalShortcutAction::pinFrontmost();
    case ShortcutCommand::pinRegion:
        return GlobalShortcutAction::pinRegion();
    case ShortcutCommand::togglePanels:
        return GlobalShortcutAction::togglePanels();
    case ShortcutCommand::temporaryHide:
        // Only this case forwards held; every other action keeps held false.
        return GlobalShortcutAction::temporaryHide(held);
    case ShortcutCommand::toggleCapture:
        return GlobalShortcutAction::toggleCapture();
    case ShortcutCommand::closePanels:
        return GlobalShortcutAction::closePanels();
    case ShortcutCommand::arrangePanels:
        return GlobalShortcutAction::arrangePanels();
    case ShortcutCommand::cyclePlacement:
        return GlobalShortcutAction::cyclePlacement();
    case ShortcutCommand::locateCursor:
        return GlobalShortcutAction::locateCursor();
    }
    return GlobalShortcutAction::pinFrontmost();
}

} // namespace quillet
