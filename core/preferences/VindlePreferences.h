// Typed access to every user setting in the preferences domain, through the settings'
// descriptors (PreferenceKeys.h), which hold their defaults and ranges: nothing is
// registered up front and nothing is written at first launch. Readers clamp stored numbers
// into the range their writers allow, so a hand-edited file cannot produce an unusable
// value; a value of the wrong type reads as the key's default. Main thread only.
#pragma once

#include "core/common/Result.h"
#include "core/localization/AppLanguage.h"
#include "core/notifications/NotificationCenter.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/TriggerStyle.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

// The application's forced appearance, if any.
enum class AppearanceMode { system, light, dark };

class VindlePreferences {
public:
    VindlePreferences() = delete;

    // Stored tokens (identifiers, not display texts; the settings window shows each
    // through the message catalog).
    static constexpr std::array<std::string_view, 4> placementDirections =
        PreferenceToken::placements;
    static constexpr std::string_view appearanceFollowSystem = PreferenceToken::appearances[0];
    static constexpr std::string_view appearanceLight = PreferenceToken::appearances[1];
    static constexpr std::string_view appearanceDark = PreferenceToken::appearances[2];
    static constexpr std::string_view defaultScreenOfApplication =
        PreferenceToken::defaultScreens[0];
    static constexpr std::string_view defaultScreenMain = PreferenceToken::defaultScreens[1];

    // "上", "下", "左" or "右". An older value that is not one of them reads as "左"
    // when it mentions "左" anywhere, else as "右".
    static std::string miniWindowPlacement();
    // Only the four tokens are accepted; anything else writes nothing, posts nothing
    // and returns invalidData. An accepted value is posted as
    // "quilletMiniWindowPlacementDidChange" on `center`, even when unchanged, and
    // even when the store could not save it (it holds the value in memory).
    static Status
    setMiniWindowPlacement(std::string_view placement,
                           NotificationCenter& center = NotificationCenter::defaultCenter());

    // "应用所在屏幕" when unset; any other stored string as it stands.
    static std::string effectiveDefaultScreen();
    // Only the two screen tokens are accepted.
    static Status setDefaultScreen(std::string_view screen);

    static AppearanceMode appearance();
    static Status setAppearance(AppearanceMode mode);

    static TriggerStyle triggerStyle();
    // Nothing is posted: the pin button and the settings page read the style when
    // they next draw.
    static Status setTriggerStyle(TriggerStyle style);

    // The raw "language" string; the localization layer interprets it.
    static std::optional<std::string> language();
    // Writes the language's raw value, then has the language controller reload (forced) on
    // the main thread after the current event, which always announces the change.
    static Status setLanguage(AppLanguage language);

    static bool hoverTriggerEnabled();
    static bool previewOnHoverEnabled();
    static bool focusModeEnabled();
    static bool doubleClickClosesMiniWindow();
    static bool quietReminderEnabled();
    static bool showMenuThumbnails();
    static bool onboardingCompleted();
    // Whether Quillet asks the release service once at start; a manual check always asks.
    static bool automaticUpdateCheck();
    // Whether the pins open at the last quit come back at start.
    static bool restorePinsAtStart();
    static Status setHoverTriggerEnabled(bool enabled);
    static Status setPreviewOnHoverEnabled(bool enabled);
    static Status setFocusModeEnabled(bool enabled);
    static Status setDoubleClickClosesMiniWindow(bool enabled);
    // Posts "quilletQuietReminderEnabledDidChange" on `center`, so running mini windows
    // follow at once.
    static Status
    setQuietReminderEnabled(bool enabled,
                            NotificationCenter& center = NotificationCenter::defaultCenter());
    static Status setShowMenuThumbnails(bool enabled);
    static Status setOnboardingCompleted(bool completed);
    static Status setAutomaticUpdateCheck(bool enabled);
    static Status setRestorePinsAtStart(bool enabled);

    // Points, 160 ... 1280; 384 when unset or not above zero.
    static double defaultMiniWindowWidth();
    // Seconds, 0 ... 1; 0.5 unless stored as a double.
    static double previewDelay();
    // Factor, 1.5 ... 5; 3 when unset or not above zero.
    static double effectivePreviewScale();
    // Whole seconds, 5 ... 300; 45 unless stored as a double.
    static double quietReminderStillThreshold();
    // Frames per second, 1 ... 60; 30 when unset or below 1.
    static int captureFrameRate();
    // 0.1 ... 1; 1 when unset or not above zero.
    static double miniWindowOpacity();

    // Writers clamp to the ranges above and refuse numbers that are not finite
    // (invalidData, nothing written).
    static Status setDefaultMiniWindowWidth(double points);
    static Status setPreviewDelay(double seconds);
    static Status setPreviewScale(double factor);
    // Rounded to whole seconds, then the quiet-reminder clamp (which also handles
    // values that are not finite).
    static Status setQuietReminderStillThreshold(double seconds);
    // Values below 1 store 30, above 60 store 60: what the reader would make of them.
    static Status setCaptureFrameRate(int framesPerSecond);
    // A frame-rate menu title such as "24 fps": its first space-separated part as a
    // whole number, or 30 when that is not one.
    static Status setCaptureFrameRateFromTitle(std::string_view title);
    static Status setMiniWindowOpacity(double opacity);
};

} // namespace quillet
