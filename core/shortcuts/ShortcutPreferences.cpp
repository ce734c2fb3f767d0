/*
 * Reads and writes each command's binding in the application's preference store, under a key built
 * from its stored name, with a separate disabled flag. A binding resolves as disabled first, then
 * stored, then default. Each change posts one notification after the store is written.
 */
#include "core/shortcuts/ShortcutPreferences.h"

#include "core/preferences/AppPreferencesDomain.h"
#include "core/preferences/PreferenceNotifications.h"
#include "core/preferences/PreferenceReads.h"

#include <variant>

namespace quillet {

namespace {

PreferenceStore& store() {
    return AppPreferencesDomain::defaults();
}

// Any stored value that is not data, or that does not decode, counts as absent, so the default
// takes over.
std::optional<ShortcutBinding> storedBinding(ShortcutCommand command) {
    const auto value = store().object(ShortcutPreferences::bindingKey(command));
    if (!value)
        return std::nullopt;
    const auto* data = std::get_if<PreferenceData>(&*value);
    if (data == nullptr)
        return std::nullopt;
    return decodeShortcutBinding(*data);
}

} // namespace

std::string ShortcutPreferences::bindingKey(ShortcutCommand command) {
    // For example "shortcut.pinRegion", whose disabled flag is "shortcut.pinRegion.disabled".
    return "shortcut." + std::string(rawValue(command));
}

std::string ShortcutPreferences::disabledKey(ShortcutCommand command) {
    return bindingKey(command) + ".disabled";
}

bool ShortcutPreferences::isDisabled(ShortcutCommand command) {
    return PreferenceReads::flag(store(), disabledKey(command), false);
}

std::optional<ShortcutBinding> ShortcutPreferences::binding(ShortcutCommand command) {
    if (isDisabled(command))
        return std::nullopt;
    if (auto stored = storedBinding(command))
        return stored;
    return defaultBinding(command);
}

std::optional<ShortcutCommand>
ShortcutPreferences::conflictingCommand(const ShortcutBinding& candidate, ShortcutCommand command) {
    for (const ShortcutCommand other : allShortcutCommands) {
        if (other == command)
            continue;
        // Compares against effective bindings, defaults included, and skips disabled commands
        // because binding returns nothing for them.
        const auto existing = binding(other);
        if (existing && existing->hasSameKeys(candidate))
            return other;
    }
    return std::nullopt;
}

bool ShortcutPreferences::assign(const ShortcutBinding& newBinding, ShortcutCommand command,
                                 NotificationCenter& center) {
    // Checked before anything is written, so a clash leaves the store unchanged.
    if (conflictingCommand(newBinding, command))
        return false;
    auto data = encodeShortcutBinding(newBinding);
    if (!data)
        return false;
    // A failed save keeps the value in memory and is logged by the store.
    (void)store().set(bindingKey(command), std::move(*data));
    (void)store().set(disabledKey(command), false);
    center.post(PreferenceNotification::shortcutPreferencesDidChange);
    return true;
}

// Only the flag is set; the stored binding stays in the store but is ignored while the flag is
// true.
void ShortcutPreferences::clear(ShortcutCommand command, NotificationCenter& center) {
    (void)store().set(disabledKey(command), true);
    center.post(PreferenceNotification::shortcutPreferencesDidChange);
}

std::optional<ShortcutCommand> ShortcutPreferences::restore(ShortcutCommand command,
                                                            NotificationCenter& center) {
    (void)store().remove(bindingKey(command));
    (void)store().remove(disabledKey(command));
    center.post(PreferenceNotification::shortcutPreferencesDidChange);
    // Restoring does not check for clashes first; the command whose binding now matches the
    // default is returned for the caller to handle.
    return conflictingCommand(defaultBinding(command), command);
}

} // namespace quillet
