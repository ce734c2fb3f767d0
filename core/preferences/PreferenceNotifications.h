// Names of the notifications that announce preference changes. The specific ones announce
// changes that need immediate work; every other setting is read again whenever it is
// needed, and only the store-wide one tells of it, for windows that show the values.
#pragma once

namespace quillet::PreferenceNotification {

// Posted on every accepted placement write, also when the value did not change.
inline constexpr const char* miniWindowPlacementDidChange = "quilletMiniWindowPlacementDidChange";
// Posted by the language controller whenever its context changes.
inline constexpr const char* appLanguageDidChange = "quilletAppLanguageDidChange";
// Posted when a shortcut binding is assigned, cleared or restored.
inline constexpr const char* shortcutPreferencesDidChange = "quilletShortcutPreferencesDidChange";
// Posted when "hoverTriggerEnabled" is written or deleted from outside the program's own
// switches (the command line), so the running pin button follows it.
inline constexpr const char* hoverTriggerEnabledDidChange = "quilletHoverTriggerEnabledDidChange";
// Posted when "quietReminderEnabled" is written or deleted, so the mini windows' reminders
// stop ticking while it is off and start again when it comes on.
inline constexpr const char* quietReminderEnabledDidChange = "quilletQuietReminderEnabledDidChange";

// Posted after every write or removal through the process's preferences domain, whoever
// made it (a window, the tray menu, `quillet defaults` forwarded to the running program),
// so that a window showing settings can show the values now in effect. It is posted while
// the writer is still running: an observer defers its work instead of writing back.
inline constexpr const char* preferencesDidChange = "quilletPreferencesDidChange";

} // namespace quillet::PreferenceNotification
