// Names of the notifications that announce preference changes needing immediate work.
// Every other setting is read again whenever it is needed, so it has none.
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

} // namespace quillet::PreferenceNotification
