/*
 * Implements the typed setting accessors as calls into the PreferenceAccess read and write
 * helpers, each keyed by its PreferenceKey descriptor. Any defaults, ranges and type checks come
 * from those helpers; this file adds only the placement token check, the appearance and
 * trigger-style token mapping and the frame-rate title parse. The accessors keep no state of their
 * own, so they may be called in any order. The two setters that take a NotificationCenter write
 * first and post afterwards, whatever the write returned.
 */
#include "core/preferences/VindlePreferences.h"

#include "core/preferences/PreferenceAccess.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/PreferenceNotifications.h"

#include <algorithm>
#include <charconv>

namespace quillet {

namespace Key = PreferenceKey;
using namespace PreferenceAccess;

std::string VindlePreferences::miniWindowPlacement() {
    return readString(Key::miniWindowPlacement);
}

Status VindlePreferences::setMiniWindowPlacement(std::string_view placement,
                                                 NotificationCenter& center) {
    // Exact byte comparison against the four tokens: a value with surrounding spaces or any other
    // spelling is refused before anything is written or posted.
    if (std::ranges::find(placementDirections, placement) == placementDirections.end())
        return fail(ErrorCode::invalidData, "Unknown mini window placement.");
    // The status is held until after posting, so observers hear of the value even when the store
    // failed to save it.
    Status saved = writeString(Key::miniWindowPlacement, placement);
    center.post(PreferenceNotification::miniWindowPlacementDidChange);
    return saved;
}

std::string VindlePreferences::effectiveDefaultScreen() {
    return readString(Key::defaultScreen);
}

Status VindlePreferences::setDefaultScreen(std::string_view screen) {
    return writeString(Key::defaultScreen, screen);
}

AppearanceMode VindlePreferences::appearance() {
    // Only the exact light or dark token selects a forced mode; the follow-system token and any
    // unknown string read as system.
    const std::string stored = readString(Key::appearance);
    if (stored == appearanceLight)
        return AppearanceMode::light;
    if (stored == appearanceDark)
        return AppearanceMode::dark;
    return AppearanceMode::system;
}

Status VindlePreferences::setAppearance(AppearanceMode mode) {
    switch (mode) {
    case AppearanceMode::light:
        return writeString(Key::appearance, appearanceLight);
    case AppearanceMode::dark:
        return writeString(Key::appearance, appearanceDark);
    case AppearanceMode::system:
        // Breaking out instead of returning lets the write after the switch also cover any value
        // cast outside the three enumerators.
        break;
    }
    return writeString(Key::appearance, appearanceFollowSystem);
}

TriggerStyle VindlePreferences::triggerStyle() {
    // A raw value that matches no style byte for byte falls back to sage.
    return triggerStyleFromRawValue(readString(Key::triggerStyle)).value_or(TriggerStyle::sage);
}

Status VindlePreferences::setTriggerStyle(TriggerStyle style) {
    return writeString(Key::triggerStyle, rawValue(style));
}

std::optional<std::string> VindlePreferences::language() {
    return readStoredString(Key::language);
}

bool VindlePreferences::hoverTriggerEnabled() {
    return readBoolean(Key::hoverTriggerEnabled);
}
bool VindlePreferences::previewOnHoverEnabled() {
    return readBoolean(Key::previewOnHoverEnabled);
}
bool VindlePreferences::focusModeEnabled() {
    return readBoolean(Key::focusModeEnabled);
}
bool VindlePreferences::doubleClickClosesMiniWindow() {
    return readBoolean(Key::doubleClickClosesMiniWindow);
}
bool VindlePreferences::quietReminderEnabled() {
    return readBoolean(Key::quietReminderEnabled);
}
// The stored key is menuThumbnails, not the accessor's name; the setter must use the same key,
// since the key string is part of the stored format.
bool VindlePreferences::showMenuThumbnails() {
    return readBoolean(Key::menuThumbnails);
}
bool VindlePreferences::onboardingCompleted() {
    return readBoolean(Key::onboardingCompleted);
}
bool VindlePreferences::automaticUpdateCheck() {
    return readBoolean(Key::automaticUpdateCheck);
}

bool VindlePreferences::restorePinsAtStart() {
    return readBoolean(Key::restorePinsAtStart);
}

Status VindlePreferences::setHoverTriggerEnabled(bool enabled) {
    return writeBoolean(Key::hoverTriggerEnabled, enabled);
}
Status VindlePreferences::setPreviewOnHoverEnabled(bool enabled) {
    return writeBoolean(Key::previewOnHoverEnabled, enabled);
}
Status VindlePreferences::setFocusModeEnabled(bool enabled) {
    return writeBoolean(Key::focusModeEnabled, enabled);
}
Status VindlePreferences::setDoubleClickClosesMiniWindow(bool enabled) {
    return writeBoolean(Key::doubleClickClosesMiniWindow, enabled);
}
Status VindlePreferences::setQuietReminderEnabled(bool enabled, NotificationCenter& center) {
    // Posted after the write and regardless of its status, so running mini windows follow even an
    // unsaved change.
    Status saved = writeBoolean(Key::quietReminderEnabled, enabled);
    center.post(PreferenceNotification::quietReminderEnabledDidChange);
    return saved;
}
Status VindlePreferences::setShowMenuThumbnails(bool enabled) {
    return writeBoolean(Key::menuThumbnails, enabled);
}
Status VindlePreferences::setOnboardingCompleted(bool completed) {
    return writeBoolean(Key::onboardingCompleted, completed);
}
Status VindlePreferences::setAutomaticUpdateCheck(bool enabled) {
    return writeBoolean(Key::automaticUpdateCheck, enabled);
}

Status VindlePreferences::setRestorePinsAtStart(bool enabled) {
    return writeBoolean(Key::restorePinsAtStart, enabled);
}

double VindlePreferences::defaultMiniWindowWidth() {
    return readNumber(Key::defaultMiniWindowWidth);
}

double VindlePreferences::previewDelay() {
    return readNumber(Key::previewDelay);
}

double VindlePreferences::effectivePreviewScale() {
    return readNumber(Key::previewScale);
}

double VindlePreferences::quietReminderStillThreshold() {
    return readNumber(Key::quietReminderStillThreshold);
}

int VindlePreferences::captureFrameRate() {
    // The cast truncates towards zero, so a stored 29.9 reads as 29 frames per second.
    return static_cast<int>(readNumber(Key::captureFrameRate));
}

double VindlePreferences::miniWindowOpacity() {
    return readNumber(Key::miniWindowOpacity);
}

Status VindlePreferences::setDefaultMiniWindowWidth(double points) {
    return writeNumber(Key::defaultMiniWindowWidth, points);
}

Status VindlePreferences::setPreviewDelay(double seconds) {
    return writeNumber(Key::previewDelay, seconds);
}

Status VindlePreferences::setPreviewScale(double factor) {
    return writeNumber(Key::previewScale, factor);
}

Status VindlePreferences::setQuietReminderStillThreshold(double seconds) {
    return writeNumber(Key::quietReminderStillThreshold, seconds);
}

Status VindlePreferences::setCaptureFrameRate(int framesPerSecond) {
    return writeNumber(Key::captureFrameRate, framesPerSecond);
}

Status VindlePreferences::setCaptureFrameRateFromTitle(std::string_view title) {
    // Only spaces are skipped: a leading tab stays and makes from_chars fail. A title that is all
    // spaces gives an empty view, which the emptiness check below rejects.
    const auto start = title.find_first_not_of(' ');
    std::string_view first =
        start == std::string_view::npos ? std::string_view() : title.substr(start);
    // Cuts at the first space after the number; when there is none, find returns npos and substr
    // keeps the rest.
    first = first.substr(0, first.find(' '));
    // from_chars does not accept a leading plus sign, so one is dropped here; a minus sign stays
    // and is parsed.
    if (first.starts_with('+'))
        first.remove_prefix(1);
    int parsed = 0;
    const auto result = std::from_chars(first.data(), first.data() + first.size(), parsed);
    // The part must be a whole number: "24 fps" stores 24 and "-5 fps" passes -5 on, while "24fps"
    // stops short of the end and an int overflow reports result_out_of_range, so both of those
    // write the default.
    const bool whole =
        !first.empty() && result.ec == std::errc() && result.ptr == first.data() + first.size();
    return whole ? setCaptureFrameRate(parsed) : writeDefault(Key::captureFrameRate);
}

Status VindlePreferences::setMiniWindowOpacity(double opacity) {
    return writeNumber(Key::miniWindowOpacity, opacity);
}

} // namespace quillet
