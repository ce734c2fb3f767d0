/*
 * Tests how each preference accessor reads whatever value the domain holds: an absent value, a
 * well-typed value, a value of the wrong type, or an out-of-range value. One table pairs a key and
 * a stored value with the expected reading. readAccessor routes each key to its accessor and folds
 * the result into a single variant so that one comparison covers every key. Further tests show
 * that a fresh domain yields every default without writing to the store, and that every described
 * setting reads its default and stays within its range. A last test covers swapping the installed
 * store.
 */
#include "PreferenceTestSupport.h"

#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/VindlePreferences.h"
#include "tests/support/NonFinite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <variant>

namespace quillet {
namespace {

namespace Key = PreferenceKey;

// What an accessor returns, in one type so that every key fits one table. Enums are
// spelled as their case names.
using Reading = std::variant<bool, int, double, std::string>;

// The trailing return covers values outside the enum's cases, which the switch does not handle.
std::string appearanceName(AppearanceMode mode) {
    switch (mode) {
    case AppearanceMode::system:
        return "system";
    case AppearanceMode::light:
        return "light";
    case AppearanceMode::dark:
        return "dark";
    }
    return "?";
}

std::string triggerStyleName(TriggerStyle style) {
    switch (style) {
    case TriggerStyle::sage:
        return "sage";
    case TriggerStyle::amber:
        return "amber";
    case TriggerStyle::rose:
        return "rose";
    }
    return "?";
}

// Some keys go through accessors with other names (menuThumbnails to showMenuThumbnails,
// previewScale to effectivePreviewScale, defaultScreen to effectiveDefaultScreen). An absent
// language is spelled "(none)" so that it fits the string alternative. An unknown key records a
// failure and returns false so that the test keeps running.
Reading readAccessor(std::string_view key) {
    using P = VindlePreferences;
    if (key == Key::hoverTriggerEnabled)
        return P::hoverTriggerEnabled();
    if (key == Key::previewOnHoverEnabled)
        return P::previewOnHoverEnabled();
    if (key == Key::focusModeEnabled)
        return P::focusModeEnabled();
    if (key == Key::doubleClickClosesMiniWindow)
        return P::doubleClickClosesMiniWindow();
    if (key == Key::quietReminderEnabled)
        return P::quietReminderEnabled();
    if (key == Key::menuThumbnails)
        return P::showMenuThumbnails();
    if (key == Key::onboardingCompleted)
        return P::onboardingCompleted();
    if (key == Key::automaticUpdateCheck)
        return P::automaticUpdateCheck();
    if (key == Key::restorePinsAtStart)
        return P::restorePinsAtStart();
    if (key == Key::defaultMiniWindowWidth)
        return P::defaultMiniWindowWidth();
    if (key == Key::previewDelay)
        return P::previewDelay();
    if (key == Key::previewScale)
        return P::effectivePreviewScale();
    if (key == Key::quietReminderStillThreshold)
        return P::quietReminderStillThreshold();
    if (key == Key::captureFrameRate)
        return P::captureFrameRate();
    if (key == Key::miniWindowOpacity)
        return P::miniWindowOpacity();
    if (key == Key::miniWindowPlacement)
        return P::miniWindowPlacement();
    if (key == Key::defaultScreen)
        return P::effectiveDefaultScreen();
    if (key == Key::appearance)
        return appearanceName(P::appearance());
    if (key == Key::triggerStyle)
        return triggerStyleName(P::triggerStyle());
    if (key == Key::language)
        return P::language().value_or("(none)");
    ADD_FAILURE() << "no accessor for " << key;
    return false;
}

// Turns a reading into text that names its alternative, so a failure message shows when an int and
// a double of equal value differ in type.
std::string describe(const Reading& reading) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>)
                return v ? "bool true" : "bool false";
            else if constexpr (std::is_same_v<T, std::string>)
                return "string \"" + v + "\"";
            else if constexpr (std::is_same_v<T, int>)
                return "int " + std::to_string(v);
            else
                return "double " + std::to_string(v);
        },
        reading);
}

// A data value, which no convention in the table accepts; each reader treats it as absent, except
// captureFrameRate's table rows expect its default too.
const PreferenceData someData{0x01, 0x00, 0xff};
using test::inf;
using test::nan;

struct ReadCase {
    std::string_view key;
    std::optional<PreferenceValue> stored;
    // For string keys the table expects only the stored names to count. The placement reads "上"
    // and "下" only when they stand alone, reads any value containing "左" as "左", and reads
    // everything else as "右". English spellings such as "dark" or "rose" fall back to the default.
    Reading expected;
};

// Stored values are written straight into the domain, as a hand-edited file or an
// older version of the program would leave them.
const ReadCase readCases[] = {
    // Flag read: only a stored boolean counts; anything else is the default.
    {Key::hoverTriggerEnabled, std::nullopt, true},
    {Key::hoverTriggerEnabled, false, false},
    {Key::hoverTriggerEnabled, std::string("NO"), true},
    {Key::hoverTriggerEnabled, std::string(""), true},
    {Key::hoverTriggerEnabled, std::int64_t{0}, true},
    {Key::hoverTriggerEnabled, someData, true},
    {Key::previewOnHoverEnabled, std::nullopt, true},
    {Key::previewOnHoverEnabled, false, false},
    {Key::previewOnHoverEnabled, 0.0, true},
    {Key::focusModeEnabled, std::nullopt, false},
    {Key::focusModeEnabled, true, true},
    {Key::focusModeEnabled, std::string("YES"), false},
    {Key::focusModeEnabled, std::int64_t{1}, false},
    {Key::focusModeEnabled, 1.0, false},
    {Key::doubleClickClosesMiniWindow, std::nullopt, true},
    {Key::doubleClickClosesMiniWindow, false, false},
    {Key::doubleClickClosesMiniWindow, std::string("false"), true},
    {Key::quietReminderEnabled, std::nullopt, false},
    {Key::quietReminderEnabled, true, true},
    {Key::quietReminderEnabled, std::string("true"), false},
    {Key::menuThumbnails, std::nullopt, true},
    {Key::menuThumbnails, false, false},
    {Key::menuThumbnails, someData, true},
    {Key::automaticUpdateCheck, std::nullopt, QUILLET_AUTOMATIC_UPDATE_CHECK},
    {Key::automaticUpdateCheck, false, false},
    {Key::automaticUpdateCheck, true, true},
    {Key::automaticUpdateCheck, std::int64_t{0}, QUILLET_AUTOMATIC_UPDATE_CHECK},
    {Key::restorePinsAtStart, std::nullopt, true},
    {Key::restorePinsAtStart, false, false},
    {Key::restorePinsAtStart, std::string("false"), true},

    // Plain boolean read: numbers and strings have a truth value of their own.
    {Key::onboardingCompleted, std::nullopt, false},
    {Key::onboardingCompleted, true, true},
    {Key::onboardingCompleted, std::int64_t{2}, true},
    {Key::onboardingCompleted, std::int64_t{0}, false},
    {Key::onboardingCompleted, 0.5, true},
    {Key::onboardingCompleted, 0.0, false},
    {Key::onboardingCompleted, std::string("YES"), true},
    {Key::onboardingCompleted, std::string(" true "), true},
    {Key::onboardingCompleted, std::string("1"), true},
    {Key::onboardingCompleted, std::string("12 apples"), true},
    {Key::onboardingCompleted, std::string("0"), false},
    {Key::onboardingCompleted, std::string("NO"), false},
    {Key::onboardingCompleted, std::string("maybe"), false},
    {Key::onboardingCompleted, someData, false},

    // Number read, then: not above zero is 384, else 160 ... 1280.
    {Key::defaultMiniWindowWidth, std::nullopt, 384.0},
    {Key::defaultMiniWindowWidth, 100.0, 160.0},
    {Key::defaultMiniWindowWidth, 5000.0, 1280.0},
    {Key::defaultMiniWindowWidth, -3.0, 384.0},
    {Key::defaultMiniWindowWidth, 0.0, 384.0},
    {Key::defaultMiniWindowWidth, 500.5, 500.5},
    {Key::defaultMiniWindowWidth, std::int64_t{500}, 500.0},
    {Key::defaultMiniWindowWidth, std::string("500"), 500.0},
    {Key::defaultMiniWindowWidth, std::string("  +1e3px"), 1000.0},
    {Key::defaultMiniWindowWidth, std::string("wide"), 384.0},
    {Key::defaultMiniWindowWidth, std::string("inf"), 384.0},
    {Key::defaultMiniWindowWidth, std::string("1e999"), 384.0},
    {Key::defaultMiniWindowWidth, true, 160.0},
    {Key::defaultMiniWindowWidth, someData, 384.0},
    {Key::defaultMiniWindowWidth, nan, 384.0},
    {Key::defaultMiniWindowWidth, inf, 1280.0},

    // Number read, then: not above zero is 3, else 1.5 ... 5.
    {Key::previewScale, std::nullopt, 3.0},
    {Key::previewScale, 0.5, 1.5},
    {Key::previewScale, 2.0, 2.0},
    {Key::previewScale, 10.0, 5.0},
    {Key::previewScale, -1.0, 3.0},
    {Key::previewScale, std::int64_t{4}, 4.0},
    {Key::previewScale, std::string("4.5"), 4.5},
    {Key::previewScale, std::string("big"), 3.0},

    // Number read, then: not above zero is 1, else 0.1 ... 1.
    {Key::miniWindowOpacity, std::nullopt, 1.0},
    {Key::miniWindowOpacity, 0.05, 0.1},
    {Key::miniWindowOpacity, 0.5, 0.5},
    {Key::miniWindowOpacity, 3.0, 1.0},
    {Key::miniWindowOpacity, 0.0, 1.0},
    {Key::miniWindowOpacity, -0.2, 1.0},
    {Key::miniWindowOpacity, std::string("0.3"), 0.3},
    {Key::miniWindowOpacity, std::int64_t{1}, 1.0},

    // Integer read (doubles truncate), then: below 1 is 30, above 60 is 60.
    {Key::captureFrameRate, std::nullopt, 30},
    {Key::captureFrameRate, std::int64_t{0}, 30},
    {Key::captureFrameRate, std::int64_t{-5}, 30},
    {Key::captureFrameRate, std::int64_t{24}, 24},
    {Key::captureFrameRate, std::int64_t{100000}, 60},
    {Key::captureFrameRate, 24.9, 24},
    {Key::captureFrameRate, 0.9, 30},
    {Key::captureFrameRate, 1e300, 60},
    {Key::captureFrameRate, -1e300, 30},
    {Key::captureFrameRate, std::string("24 fps"), 24},
    {Key::captureFrameRate, std::string("59.99"), 59},
    {Key::captureFrameRate, std::string("99999999999999999999"), 60},
    {Key::captureFrameRate, std::string("fps"), 30},
    {Key::captureFrameRate, true, 1},
    {Key::captureFrameRate, someData, 30},

    // Typed number read: only a stored double counts.
    {Key::previewDelay, std::nullopt, 0.5},
    {Key::previewDelay, 0.25, 0.25},
    {Key::previewDelay, 0.0, 0.0},
    {Key::previewDelay, std::int64_t{1}, 0.5},
    {Key::previewDelay, std::string("0.2"), 0.5},
    {Key::previewDelay, someData, 0.5},
    {Key::previewDelay, 3.0, 1.0},
    {Key::previewDelay, -1.0, 0.0},
    {Key::previewDelay, nan, 0.5},

    // Typed number read, then the quiet-reminder clamp.
    {Key::quietReminderStillThreshold, std::nullopt, 45.0},
    {Key::quietReminderStillThreshold, 2.4, 5.0},
    {Key::quietReminderStillThreshold, 301.0, 300.0},
    {Key::quietReminderStillThreshold, 44.5, 45.0},
    {Key::quietReminderStillThreshold, 120.4, 120.0},
    {Key::quietReminderStillThreshold, 0.0, 45.0},
    {Key::quietReminderStillThreshold, -10.0, 45.0},
    {Key::quietReminderStillThreshold, inf, 45.0},
    {Key::quietReminderStillThreshold, std::int64_t{60}, 45.0},
    {Key::quietReminderStillThreshold, std::string("60"), 45.0},

    // String reads.
    {Key::miniWindowPlacement, std::nullopt, std::string("右")},
    {Key::miniWindowPlacement, std::string("上"), std::string("上")},
    {Key::miniWindowPlacement, std::string("下"), std::string("下")},
    {Key::miniWindowPlacement, std::string("左"), std::string("左")},
    {Key::miniWindowPlacement, std::string("左上角"), std::string("左")},
    {Key::miniWindowPlacement, std::string("屏幕左侧"), std::string("左")},
    {Key::miniWindowPlacement, std::string("上方"), std::string("右")},
    {Key::miniWindowPlacement, std::string("右下"), std::string("右")},
    {Key::miniWindowPlacement, std::string(""), std::string("右")},
    {Key::miniWindowPlacement, std::int64_t{1}, std::string("右")},
    {Key::miniWindowPlacement, someData, std::string("右")},
    {Key::defaultScreen, std::nullopt, std::string("应用所在屏幕")},
    {Key::defaultScreen, std::string("主屏幕"), std::string("主屏幕")},
    {Key::defaultScreen, std::string("其他屏幕"), std::string("其他屏幕")},
    {Key::defaultScreen, true, std::string("应用所在屏幕")},
    {Key::appearance, std::nullopt, std::string("system")},
    {Key::appearance, std::string("浅色"), std::string("light")},
    {Key::appearance, std::string("深色"), std::string("dark")},
    {Key::appearance, std::string("跟随系统"), std::string("system")},
    {Key::appearance, std::string("dark"), std::string("system")},
    {Key::appearance, std::int64_t{2}, std::string("system")},
    {Key::triggerStyle, std::nullopt, std::string("sage")},
    {Key::triggerStyle, std::string("琥珀橙"), std::string("amber")},
    {Key::triggerStyle, std::string("玫瑰粉"), std::string("rose")},
    {Key::triggerStyle, std::string("rose"), std::string("sage")},
    {Key::triggerStyle, someData, std::string("sage")},
    {Key::language, std::nullopt, std::string("(none)")},
    {Key::language, std::string("ja"), std::string("ja")},
    {Key::language, std::int64_t{1}, std::string("(none)")},
};

// Spells out the stored value, including the int64 and data alternatives that a Reading cannot
// hold.
std::string describeStored(const std::optional<PreferenceValue>& stored) {
    if (!stored)
        return "absent";
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>)
                return v ? "bool true" : "bool false";
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return "integer " + std::to_string(v);
            else if constexpr (std::is_same_v<T, double>)
                return "double " + std::to_string(v);
            else if constexpr (std::is_same_v<T, std::string>)
                return "string \"" + v + "\"";
            else
                return "data";
        },
        *stored);
}

class VindlePreferencesReadTest : public PreferenceDomainTest {};

// Each case installs a new empty store so that no value carries over from the previous case. The
// fixture's TearDown still restores the store that was in place before the test.
TEST_F(VindlePreferencesReadTest, EachKeyFollowsItsReadingConvention) {
    for (const ReadCase& c : readCases) {
        AppPreferencesDomain::install(std::make_shared<MemoryPreferenceStore>());
        if (c.stored) {
            ASSERT_TRUE(AppPreferencesDomain::defaults().set(c.key, *c.stored));
        }
        const Reading actual = readAccessor(c.key);
        EXPECT_EQ(actual, c.expected)
            << c.key << " holding " << describeStored(c.stored) << " read " << describe(actual)
            << ", expected " << describe(c.expected);
    }
}

// The counting store sees no writes, so reading a default never stores it.
TEST_F(VindlePreferencesReadTest, FreshDomainReadsEveryDefaultAndWritesNothing) {
    using P = VindlePreferences;
    EXPECT_EQ(P::miniWindowPlacement(), "右");
    EXPECT_EQ(P::effectiveDefaultScreen(), "应用所在屏幕");
    EXPECT_EQ(P::appearance(), AppearanceMode::system);
    EXPECT_EQ(P::triggerStyle(), TriggerStyle::sage);
    EXPECT_TRUE(P::hoverTriggerEnabled());
    EXPECT_TRUE(P::previewOnHoverEnabled());
    EXPECT_FALSE(P::focusModeEnabled());
    EXPECT_TRUE(P::doubleClickClosesMiniWindow());
    EXPECT_FALSE(P::quietReminderEnabled());
    EXPECT_EQ(P::quietReminderStillThreshold(), 45.0);
    EXPECT_TRUE(P::showMenuThumbnails());
    EXPECT_EQ(P::defaultMiniWindowWidth(), 384.0);
    EXPECT_EQ(P::previewDelay(), 0.5);
    EXPECT_EQ(P::effectivePreviewScale(), 3.0);
    EXPECT_EQ(P::captureFrameRate(), 30);
    EXPECT_EQ(P::miniWindowOpacity(), 1.0);
    EXPECT_EQ(P::language(), std::nullopt);
    EXPECT_FALSE(P::onboardingCompleted());
    EXPECT_EQ(P::automaticUpdateCheck(), QUILLET_AUTOMATIC_UPDATE_CHECK);
    EXPECT_TRUE(P::restorePinsAtStart());
    EXPECT_EQ(store->writes, 0);
}

// Both numeric alternatives compare as doubles so that integer and real settings can share one
// check.
double asNumber(const Reading& reading) {
    if (const int* whole = std::get_if<int>(&reading))
        return *whole;
    if (const double* number = std::get_if<double>(&reading))
        return *number;
    ADD_FAILURE() << "not a number: " << describe(reading);
    return 0;
}

// A number as the setting's writers store it.
PreferenceValue stored(const PreferenceDescriptor& setting, double value) {
    // An integer setting receives an int64, which truncates any fraction, so the value stored
    // matches the type that setting's writers use.
    if (setting.type == PreferenceType::integer)
        return static_cast<std::int64_t>(value);
    return value;
}

// Every setting has an accessor, which reads the described default when nothing usable is
// stored and keeps numbers within the described range.
TEST_F(VindlePreferencesReadTest, EverySettingReadsItsDescribedDefaultAndRange) {
    // Every descriptor in PreferenceKey::all must have a branch in readAccessor; a missing one
    // fails through ADD_FAILURE.
    for (const PreferenceDescriptor& setting : PreferenceKey::all) {
        SCOPED_TRACE(setting.key);
        AppPreferencesDomain::install(std::make_shared<MemoryPreferenceStore>());
        const Reading absent = readAccessor(setting.key);
        // The reading with nothing stored is captured first, so storing unusable data must give
        // that same reading.
        ASSERT_TRUE(AppPreferencesDomain::defaults().set(setting.key, someData));
        EXPECT_EQ(readAccessor(setting.key), absent) << "unusable data reads as absent";

        switch (setting.type) {
        case PreferenceType::boolean:
            EXPECT_EQ(absent, Reading(std::get<bool>(setting.fallback)));
            break;
        case PreferenceType::string:
            // The default stored reads as nothing stored (the accessor may present it as an
            // enum or leave the raw string optional).
            if (setting.key != Key::language) {
                ASSERT_TRUE(AppPreferencesDomain::defaults().set(
                    setting.key, std::string(std::get<std::string_view>(setting.fallback))));
                EXPECT_EQ(readAccessor(setting.key), absent);
            }
            break;
        case PreferenceType::integer:
        case PreferenceType::real: {
            const double fallback =
                setting.type == PreferenceType::integer
                    ? static_cast<double>(std::get<std::int64_t>(setting.fallback))
                    : std::get<double>(setting.fallback);
            EXPECT_EQ(asNumber(absent), fallback);
            ASSERT_TRUE(setting.range);
            const auto [low, high] = *setting.range;
            // Both ends of the range must read back unchanged and ten times the top must clamp to
            // it. For example, with a range of 160 ... 1280, a stored 12800 must read 1280.
            for (const auto& [given, expected] :
                 {std::pair{high * 10, high}, std::pair{high, high}, std::pair{low, low}}) {
                ASSERT_TRUE(
                    AppPreferencesDomain::defaults().set(setting.key, stored(setting, given)));
                EXPECT_EQ(asNumber(readAccessor(setting.key)), expected) << given;
            }
            break;
        }
        }
    }
}

// A plain TEST without the fixture, so the last line restores the store that was installed before.
// Installing null returns the store it replaces and leaves an empty one behind, and
// focusModeEnabled then falls back to its default of false.
TEST(AppPreferencesDomainTest, InstallReturnsThePreviousStoreAndNullInstallsAnEmptyOne) {
    auto first = std::make_shared<MemoryPreferenceStore>();
    ASSERT_TRUE(first->set(PreferenceKey::focusModeEnabled, true));
    auto original = AppPreferencesDomain::install(first);
    EXPECT_TRUE(VindlePreferences::focusModeEnabled());

    EXPECT_EQ(AppPreferencesDomain::install(nullptr), first);
    EXPECT_FALSE(VindlePreferences::focusModeEnabled());

    AppPreferencesDomain::install(original);
}

} // namespace
} // namespace quillet
