// Every stored setting, described once: the readers, the writers, `quillet defaults` and the
// tests go through these descriptors. Each converts to its key.
#pragma once

#include "core/preferences/PreferenceDescriptor.h"
#include "core/preferences/TriggerStyle.h"
#include "core/quietreminder/QuietReminderSettings.h"

#include <array>
#include <string_view>

namespace quillet {

// Stored tokens: identifiers, not display texts (the settings window shows each through the
// message catalog).
namespace PreferenceToken {
// Order matters. The placement reader takes index 2 as the left-hand token for older values, and
// miniWindowPlacement defaults to index 3. Each token is written to the store byte for byte, so
// editing one makes every stored copy of it read as the default.
inline constexpr std::array<std::string_view, 4> placements = {"上", "下", "左", "右"};
// Index 0 is the appearance default; any stored value not exactly one of these three reads as that
// default.
inline constexpr std::array<std::string_view, 3> appearances = {"跟随系统", "浅色", "深色"};
// Index 0 is defaultScreen's default. Its writers accept only these two, though its reader returns
// any stored string as it stands.
inline constexpr std::array<std::string_view, 2> defaultScreens = {"应用所在屏幕", "主屏幕"};
} // namespace PreferenceToken

namespace PreferenceKey {

using T = PreferenceType;
using R = PreferenceReading;

// The raw AppLanguage value; absent is "system". The language layer interprets the string.
inline constexpr PreferenceDescriptor language{.key = "language",
                                               .type = T::string,
                                               .reading = R::string,
                                               .fallback = std::string_view("system")};
// Token reading: a string that is not exactly one of the three tokens, or a value of any other
// type, reads as appearances[0].
inline constexpr PreferenceDescriptor appearance{.key = "appearance",
                                                 .type = T::string,
                                                 .reading = R::token,
                                                 .fallback = PreferenceToken::appearances[0],
                                                 .tokens = PreferenceToken::appearances};
// The first raw value of triggerStyleRawValues is the default. Any stored string outside that list
// reads as it, and writeString refuses such a string.
inline constexpr PreferenceDescriptor triggerStyle{.key = "triggerStyle",
                                                   .type = T::string,
                                                   .reading = R::token,
                                                   .fallback = triggerStyleRawValues[0],
                                                   .tokens = triggerStyleRawValues};
// Flag reading: only a stored bool counts, so a stored 0 or "NO" still reads as true.
inline constexpr PreferenceDescriptor hoverTriggerEnabled{
    .key = "hoverTriggerEnabled", .type = T::boolean, .reading = R::flag, .fallback = true};
inline constexpr PreferenceDescriptor previewOnHoverEnabled{
    .key = "previewOnHoverEnabled", .type = T::boolean, .reading = R::flag, .fallback = true};
// Off unless a stored bool says otherwise. A non-boolean stored value falls back to false.
inline constexpr PreferenceDescriptor focusModeEnabled{
    .key = "focusModeEnabled", .type = T::boolean, .reading = R::flag, .fallback = false};
// A flag, so only a stored bool can turn it off.
inline constexpr PreferenceDescriptor doubleClickClosesMiniWindow{
    .key = "doubleClickClosesMiniWindow", .type = T::boolean, .reading = R::flag, .fallback = true};
// Off by default. Only a stored bool turns it on.
inline constexpr PreferenceDescriptor quietReminderEnabled{
    .key = "quietReminderEnabled", .type = T::boolean, .reading = R::flag, .fallback = false};
// Seconds.
inline constexpr PreferenceDescriptor quietReminderStillThreshold{
    .key = "quietReminderStillThreshold",
    .type = T::real,
    .reading = R::typedNumber,
    .fallback = QuietReminderSettings::defaultThreshold,
    .range = PreferenceRange{QuietReminderSettings::minimumThreshold,
                             QuietReminderSettings::maximumThreshold},
    .clamp = PreferenceClamp::quietReminder,
    .writeClamp = PreferenceWriteClamp::asRead};
// A flag defaulting to true; a stored value of any other type reads as true.
inline constexpr PreferenceDescriptor menuThumbnails{
    .key = "menuThumbnails", .type = T::boolean, .reading = R::flag, .fallback = true};
// Points.
inline constexpr PreferenceDescriptor defaultMiniWindowWidth{.key = "defaultMiniWindowWidth",
                                                             .type = T::real,
                                                             .reading = R::number,
                                                             .fallback = 384.0,
                                                             .range = PreferenceRange{160, 1280}};
// Seconds.
inline constexpr PreferenceDescriptor previewDelay{.key = "previewDelay",
                                                   .type = T::real,
                                                   .reading = R::typedNumber,
                                                   .fallback = 0.5,
                                                   .range = PreferenceRange{0, 1},
                                                   .clamp = PreferenceClamp::intoRange};
// A factor of the mini window's size.
inline constexpr PreferenceDescriptor previewScale{.key = "previewScale",
                                                   .type = T::real,
                                                   .reading = R::number,
                                                   .fallback = 3.0,
                                                   .range = PreferenceRange{1.5, 5}};
// Frames per second.
inline constexpr PreferenceDescriptor captureFrameRate{.key = "captureFrameRate",
                                                       .type = T::integer,
                                                       .reading = R::integer,
                                                       .fallback = std::int64_t{30},
                                                       .range = PreferenceRange{1, 60},
                                                       .writeClamp = PreferenceWriteClamp::asRead};
// Number reading with positiveIntoRange. Zero, a negative value, an absent key or a string with no
// leading number reads as 1.0. A stored 0.05 becomes 0.1, and "0.5abc" reads as 0.5. Writers clamp
// finite values into 0.1–1 and refuse non-finite ones.
inline constexpr PreferenceDescriptor miniWindowOpacity{.key = "miniWindowOpacity",
                                                        .type = T::real,
                                                        .reading = R::number,
                                                        .fallback = 1.0,
                                                        .range = PreferenceRange{0.1, 1}};
// Placement reading defaults to placements[3]. An older stored string that contains placements[2]
// anywhere reads as placements[2]. Writers accept only the four tokens.
inline constexpr PreferenceDescriptor miniWindowPlacement{.key = "miniWindowPlacement",
                                                          .type = T::string,
                                                          .reading = R::placement,
                                                          .fallback =
                                                              PreferenceToken::placements[3],
                                                          .tokens = PreferenceToken::placements};
// Any stored string reads as it stands; the writers take only the tokens.
inline constexpr PreferenceDescriptor defaultScreen{.key = "defaultScreen",
                                                    .type = T::string,
                                                    .reading = R::string,
                                                    .fallback = PreferenceToken::defaultScreens[0],
                                                    .tokens = PreferenceToken::defaultScreens};
// Plain boolean reading, unlike the flags. A stored 1, " yes ", "TRUE" or "2abc" reads as true. An
// absent key reads as false, and stored data reads as the default false.
inline constexpr PreferenceDescriptor onboardingCompleted{.key = "onboardingCompleted",
                                                          .type = T::boolean,
                                                          .reading = R::plainBoolean,
                                                          .fallback = false};
// On, unless the build turned it off (distribution packages that bring their own updates).
inline constexpr PreferenceDescriptor automaticUpdateCheck{.key = "automaticUpdateCheck",
                                                           .type = T::boolean,
                                                           .reading = R::flag,
                                                           .fallback =
                                                               QUILLET_AUTOMATIC_UPDATE_CHECK};

// Whether the pins open at the last quit come back at the next start.
inline constexpr PreferenceDescriptor restorePinsAtStart{
    .key = "restorePinsAtStart", .type = T::boolean, .reading = R::flag, .fallback = true};

// The whole schema, in declaration order; std::array deduces its size (20) from the list. A new
// setting must be added here as well, or find and everything that walks this array will not see
// it. find scans linearly, so if a key were repeated the first entry would win.
inline constexpr std::array all = {
    language,
    appearance,
    triggerStyle,
    hoverTriggerEnabled,
    previewOnHoverEnabled,
    focusModeEnabled,
    doubleClickClosesMiniWindow,
    quietReminderEnabled,
    quietReminderStillThreshold,
    menuThumbnails,
    defaultMiniWindowWidth,
    previewDelay,
    previewScale,
    captureFrameRate,
    miniWindowOpacity,
    miniWindowPlacement,
    defaultScreen,
    onboardingCompleted,
    automaticUpdateCheck,
    restorePinsAtStart,
};

// The descriptor of `key`, or nothing for a key that is not a setting of the schema.
constexpr const PreferenceDescriptor* find(std::string_view key) {
    // An exact, case-sensitive key comparison. The returned pointer points into this static array
    // and stays valid for the program's life, and the function can run at compile time.
    for (const PreferenceDescriptor& descriptor : all)
        if (descriptor.key == key)
            return &descriptor;
    // Callers must check for null: "Language", with a capital, finds nothing.
    return nullptr;
}

} // namespace PreferenceKey

} // namespace quillet
