// The shortcut bindings in the preferences domain: per command, "shortcut.<name>" holds
// the user's binding as JSON data and "shortcut.<name>.disabled" says the command has no
// shortcut at all. Every successful change posts "quilletShortcutPreferencesDidChange".
// Main thread only.
#pragma once

#include "core/notifications/NotificationCenter.h"
#include "core/shortcuts/ShortcutBinding.h"
#include "core/shortcuts/ShortcutCommand.h"

#include <optional>
#include <string>

namespace quillet {

class ShortcutPreferences {
public:
    ShortcutPreferences() = delete;

    static std::string bindingKey(ShortcutCommand command);
    static std::string disabledKey(ShortcutCommand command);

    // Only a stored true disables; anything else reads as enabled.
    static bool isDisabled(ShortcutCommand command);

    // The binding in effect: nothing when the command is disabled, else the stored
    // binding when it decodes, else the command's default. Undecodable data is left in
    // place and reported to nobody.
    static std::optional<ShortcutBinding> binding(ShortcutCommand command);

    // The first other enabled command, in list order, whose binding in effect has the
    // same keys as `binding`.
    static std::optional<ShortcutCommand> conflictingCommand(const ShortcutBinding& binding,
                                                             ShortcutCommand command);

    // Stores `binding` for `command` and enables it. Refused (false, nothing changed,
    // nothing posted) when another command's binding has the same keys, or when the
    // binding cannot be encoded. A store that keeps the value but cannot save it logs
    // that itself; the binding is in effect either way.
    static bool assign(const ShortcutBinding& binding, ShortcutCommand command,
                       NotificationCenter& center = NotificationCenter::defaultCenter());

    // Disables the command; a stored binding stays and returns when it is enabled again.
    static void clear(ShortcutCommand command,
                      NotificationCenter& center = NotificationCenter::defaultCenter());

    // Removes the stored binding and the disabled flag, so the default applies, even when
    // another command now has the same keys: that command is returned so the caller can
    // say so. The global shortcuts then register the keys for only one of them.
    static std::optional<ShortcutCommand>
    restore(ShortcutCommand command,
            NotificationCenter& center = NotificationCenter::defaultCenter());
};

} // namespace quillet
