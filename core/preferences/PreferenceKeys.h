// The names under which the settings are stored. They are a stored format: renaming
// one loses every user's value for it.
#pragma once

#include <string_view>

namespace quillet::PreferenceKey {

inline constexpr std::string_view language = "language";
inline constexpr std::string_view appearance = "appearance";
inline constexpr std::string_view triggerStyle = "triggerStyle";
inline constexpr std::string_view hoverTriggerEnabled = "hoverTriggerEnabled";
inline constexpr std::string_view previewOnHoverEnabled = "previewOnHoverEnabled";
inline constexpr std::string_view focusModeEnabled = "focusModeEnabled";
inline constexpr std::string_view doubleClickClosesMiniWindow = "doubleClickClosesMiniWindow";
inline constexpr std::string_view quietReminderEnabled = "quietReminderEnabled";
inline constexpr std::string_view quietReminderStillThreshold = "quietReminderStillThreshold";
inline constexpr std::string_view menuThumbnails = "menuThumbnails";
inline constexpr std::string_view defaultMiniWindowWidth = "defaultMiniWindowWidth";
inline constexpr std::string_view previewDelay = "previewDelay";
inline constexpr std::string_view previewScale = "previewScale";
inline constexpr std::string_view captureFrameRate = "captureFrameRate";
inline constexpr std::string_view miniWindowOpacity = "miniWindowOpacity";
inline constexpr std::string_view miniWindowPlacement = "miniWindowPlacement";
inline constexpr std::string_view defaultScreen = "defaultScreen";
inline constexpr std::string_view onboardingCompleted = "onboardingCompleted";

} // namespace quillet::PreferenceKey
