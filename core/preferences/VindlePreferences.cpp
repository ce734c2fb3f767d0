#include "core/preferences/VindlePreferences.h"

#include "core/preferences/AppPreferencesDomain.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/PreferenceNotifications.h"
#include "core/preferences/PreferenceReads.h"
#include "core/quietreminder/QuietReminderSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace quillet {

namespace {

PreferenceStore& store() {
    return AppPreferencesDomain::defaults();
}

Status setString(std::string_view key, std::string_view value) {
    return store().set(key, std::string(value));
}

Status setFinite(std::string_view key, double value, double low, double high) {
    if (!std::isfinite(value))
        return fail(ErrorCode::invalidData, "The value is not a number.");
    return store().set(key, std::clamp(value, low, high));
}

// NaN fails `> 0`, so it takes the fallback together with zero and negatives.
double positiveOr(double value, double fallback, double low, double high) {
    if (!(value > 0))
        return fallback;
    return std::clamp(value, low, high);
}

int effectiveFrameRate(std::int64_t value) {
    if (value < VindlePreferences::minimumCaptureFrameRate)
        return VindlePreferences::captureFrameRateFallback;
    return static_cast<int>(
        std::min<std::int64_t>(value, VindlePreferences::maximumCaptureFrameRate));
}

bool isPlacementDirection(std::string_view value) {
    return std::ranges::find(VindlePreferences::placementDirections, value) !=
           VindlePreferences::placementDirections.end();
}

} // namespace

std::string VindlePreferences::miniWindowPlacement() {
    const std::string stored =
        PreferenceReads::string(store(), PreferenceKey::miniWindowPlacement).value_or("右");
    if (isPlacementDirection(stored))
        return stored;
    return stored.find("左") != std::string::npos ? "左" : "右";
}

Status VindlePreferences::setMiniWindowPlacement(std::string_view placement,
                                                 NotificationCenter& center) {
    if (!isPlacementDirection(placement))
        return fail(ErrorCode::invalidData, "Unknown mini window placement.");
    Status saved = setString(PreferenceKey::miniWindowPlacement, placement);
    center.post(PreferenceNotification::miniWindowPlacementDidChange);
    return saved;
}

std::string VindlePreferences::effectiveDefaultScreen() {
    return PreferenceReads::string(store(), PreferenceKey::defaultScreen)
        .value_or(std::string(defaultScreenOfApplication));
}

Status VindlePreferences::setDefaultScreen(std::string_view screen) {
    if (screen != defaultScreenOfApplication && screen != defaultScreenMain)
        return fail(ErrorCode::invalidData, "Unknown default screen.");
    return setString(PreferenceKey::defaultScreen, screen);
}

AppearanceMode VindlePreferences::appearance() {
    const auto stored = PreferenceReads::string(store(), PreferenceKey::appearance);
    if (stored == appearanceLight)
        return AppearanceMode::light;
    if (stored == appearanceDark)
        return AppearanceMode::dark;
    return AppearanceMode::system;
}

Status VindlePreferences::setAppearance(AppearanceMode mode) {
    switch (mode) {
    case AppearanceMode::light:
        return setString(PreferenceKey::appearance, appearanceLight);
    case AppearanceMode::dark:
        return setString(PreferenceKey::appearance, appearanceDark);
    case AppearanceMode::system:
        break;
    }
    return setString(PreferenceKey::appearance, appearanceFollowSystem);
}

TriggerStyle VindlePreferences::triggerStyle() {
    const auto stored = PreferenceReads::string(store(), PreferenceKey::triggerStyle);
    if (!stored)
        return TriggerStyle::sage;
    return triggerStyleFromRawValue(*stored).value_or(TriggerStyle::sage);
}

Status VindlePreferences::setTriggerStyle(TriggerStyle style) {
    return setString(PreferenceKey::triggerStyle, rawValue(style));
}

std::optional<std::string> VindlePreferences::language() {
    return PreferenceReads::string(store(), PreferenceKey::language);
}

bool VindlePreferences::hoverTriggerEnabled() {
    return PreferenceReads::flag(store(), PreferenceKey::hoverTriggerEnabled, true);
}
bool VindlePreferences::previewOnHoverEnabled() {
    return PreferenceReads::flag(store(), PreferenceKey::previewOnHoverEnabled, true);
}
bool VindlePreferences::focusModeEnabled() {
    return PreferenceReads::flag(store(), PreferenceKey::focusModeEnabled, false);
}
bool VindlePreferences::doubleClickClosesMiniWindow() {
    return PreferenceReads::flag(store(), PreferenceKey::doubleClickClosesMiniWindow, true);
}
bool VindlePreferences::quietReminderEnabled() {
    return PreferenceReads::flag(store(), PreferenceKey::quietReminderEnabled, false);
}
bool VindlePreferences::showMenuThumbnails() {
    return PreferenceReads::flag(store(), PreferenceKey::menuThumbnails, true);
}
bool VindlePreferences::onboardingCompleted() {
    return PreferenceReads::boolean(store(), PreferenceKey::onboardingCompleted);
}

Status VindlePreferences::setHoverTriggerEnabled(bool enabled) {
    return store().set(PreferenceKey::hoverTriggerEnabled, enabled);
}
Status VindlePreferences::setPreviewOnHoverEnabled(bool enabled) {
    return store().set(PreferenceKey::previewOnHoverEnabled, enabled);
}
Status VindlePreferences::setFocusModeEnabled(bool enabled) {
    return store().set(PreferenceKey::focusModeEnabled, enabled);
}
Status VindlePreferences::setDoubleClickClosesMiniWindow(bool enabled) {
    return store().set(PreferenceKey::doubleClickClosesMiniWindow, enabled);
}
Status VindlePreferences::setQuietReminderEnabled(bool enabled) {
    return store().set(PreferenceKey::quietReminderEnabled, enabled);
}
Status VindlePreferences::setShowMenuThumbnails(bool enabled) {
    return store().set(PreferenceKey::menuThumbnails, enabled);
}
Status VindlePreferences::setOnboardingCompleted(bool completed) {
    return store().set(PreferenceKey::onboardingCompleted, completed);
}

double VindlePreferences::defaultMiniWindowWidth() {
    return positiveOr(PreferenceReads::number(store(), PreferenceKey::defaultMiniWindowWidth),
                      defaultMiniWindowWidthFallback, minimumMiniWindowWidth,
                      maximumMiniWindowWidth);
}

double VindlePreferences::previewDelay() {
    const auto stored = PreferenceReads::typedDouble(store(), PreferenceKey::previewDelay);
    if (!stored || std::isnan(*stored))
        return previewDelayFallback;
    return std::clamp(*stored, minimumPreviewDelay, maximumPreviewDelay);
}

double VindlePreferences::effectivePreviewScale() {
    return positiveOr(PreferenceReads::number(store(), PreferenceKey::previewScale),
                      previewScaleFallback, minimumPreviewScale, maximumPreviewScale);
}

double VindlePreferences::quietReminderStillThreshold() {
    const auto stored =
        PreferenceReads::typedDouble(store(), PreferenceKey::quietReminderStillThreshold);
    return QuietReminderSettings::clamped(stored.value_or(QuietReminderSettings::defaultThreshold));
}

int VindlePreferences::captureFrameRate() {
    return effectiveFrameRate(PreferenceReads::integer(store(), PreferenceKey::captureFrameRate));
}

double VindlePreferences::miniWindowOpacity() {
    return positiveOr(PreferenceReads::number(store(), PreferenceKey::miniWindowOpacity),
                      miniWindowOpacityFallback, minimumMiniWindowOpacity,
                      maximumMiniWindowOpacity);
}

Status VindlePreferences::setDefaultMiniWindowWidth(double points) {
    return setFinite(PreferenceKey::defaultMiniWindowWidth, points, minimumMiniWindowWidth,
                     maximumMiniWindowWidth);
}

Status VindlePreferences::setPreviewDelay(double seconds) {
    return setFinite(PreferenceKey::previewDelay, seconds, minimumPreviewDelay,
                     maximumPreviewDelay);
}

Status VindlePreferences::setPreviewScale(double factor) {
    return setFinite(PreferenceKey::previewScale, factor, minimumPreviewScale, maximumPreviewScale);
}

Status VindlePreferences::setQuietReminderStillThreshold(double seconds) {
    return store().set(PreferenceKey::quietReminderStillThreshold,
                       QuietReminderSettings::clamped(seconds));
}

Status VindlePreferences::setCaptureFrameRate(int framesPerSecond) {
    return store().set(PreferenceKey::captureFrameRate,
                       static_cast<std::int64_t>(effectiveFrameRate(framesPerSecond)));
}

Status VindlePreferences::setCaptureFrameRateFromTitle(std::string_view title) {
    const auto start = title.find_first_not_of(' ');
    std::string_view first =
        start == std::string_view::npos ? std::string_view() : title.substr(start);
    first = first.substr(0, first.find(' '));
    if (first.starts_with('+'))
        first.remove_prefix(1);
    int parsed = 0;
    const auto result = std::from_chars(first.data(), first.data() + first.size(), parsed);
    const bool whole =
        !first.empty() && result.ec == std::errc() && result.ptr == first.data() + first.size();
    return setCaptureFrameRate(whole ? parsed : captureFrameRateFallback);
}

Status VindlePreferences::setMiniWindowOpacity(double opacity) {
    return setFinite(PreferenceKey::miniWindowOpacity, opacity, minimumMiniWindowOpacity,
                     maximumMiniWindowOpacity);
}

} // namespace quillet
