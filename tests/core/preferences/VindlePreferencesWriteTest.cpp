/*
 * Tests the VindlePreferences writers against an in-memory store. Most checks install a fresh
 * MemoryPreferenceStore as the app domain, call one writer, and compare the raw stored object, so
 * both the value and its variant type are checked. A table of write cases covers clamping, refused
 * inputs, title parsing and the strings stored for enum settings. A map of one sample writer per
 * key is walked against PreferenceKey::all, so every described setting needs a tested writer whose
 * stored type matches its descriptor. Placement tests use a private NotificationCenter and the
 * fixture store's write counter to check posting, rejection and that no other writer posts.
 */
#include "PreferenceTestSupport.h"

#include "core/notifications/NotificationCenter.h"
#include "core/preferences/PreferenceAccess.h"
#include "core/preferences/PreferenceKeys.h"
#include "core/preferences/PreferenceNotifications.h"
#include "core/preferences/VindlePreferences.h"
#include "tests/support/NonFinite.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <string>

namespace quillet {
namespace {

namespace Key = PreferenceKey;
using P = VindlePreferences;

using test::nan;

class VindlePreferencesWriteTest : public PreferenceDomainTest {
protected:
    std::optional<PreferenceValue> stored(std::string_view key) const { return store->object(key); }
};

// One row: a label streamed into failure messages, the writer call, the key it writes, and the
// exact stored value expected.
struct WriteCase {
    const char* write;
    // The row expects success exactly when `expected` holds a value, so a refusing row must fail
    // rather than fall back.
    std::function<Status()> apply;
    std::string_view key;
    // Nothing: the writer refuses the value and stores nothing.
    std::optional<PreferenceValue> expected;
};

// The stored type matters as much as the value: a typed number read ignores an
// integer, so the threshold and the delay must be written as doubles.
const WriteCase writeCases[] = {
    {"width 100", [] { return P::setDefaultMiniWindowWidth(100); }, Key::defaultMiniWindowWidth,
     160.0},
    {"width 5000", [] { return P::setDefaultMiniWindowWidth(5000); }, Key::defaultMiniWindowWidth,
     1280.0},
    {"width 640", [] { return P::setDefaultMiniWindowWidth(640); }, Key::defaultMiniWindowWidth,
     640.0},
    {"width NaN", [] { return P::setDefaultMiniWindowWidth(nan); }, Key::defaultMiniWindowWidth,
     std::nullopt},
    {"opacity 0", [] { return P::setMiniWindowOpacity(0); }, Key::miniWindowOpacity, 0.1},
    {"opacity 2", [] { return P::setMiniWindowOpacity(2); }, Key::miniWindowOpacity, 1.0},
    {"opacity 0.6", [] { return P::setMiniWindowOpacity(0.6); }, Key::miniWindowOpacity, 0.6},
    {"delay -1", [] { return P::setPreviewDelay(-1); }, Key::previewDelay, 0.0},
    {"delay 5", [] { return P::setPreviewDelay(5); }, Key::previewDelay, 1.0},
    {"delay 0.3", [] { return P::setPreviewDelay(0.3); }, Key::previewDelay, 0.3},
    {"scale 1", [] { return P::setPreviewScale(1); }, Key::previewScale, 1.5},
    {"scale 9", [] { return P::setPreviewScale(9); }, Key::previewScale, 5.0},
    {"scale 4", [] { return P::setPreviewScale(4); }, Key::previewScale, 4.0},
    {"scale infinity", [] { return P::setPreviewScale(std::numeric_limits<double>::infinity()); },
     Key::previewScale, std::nullopt},
    {"threshold 2.4", [] { return P::setQuietReminderStillThreshold(2.4); },
     Key::quietReminderStillThreshold, 5.0},
    {"threshold 44.5", [] { return P::setQuietReminderStillThreshold(44.5); },
     Key::quietReminderStillThreshold, 45.0},
    {"threshold 120", [] { return P::setQuietReminderStillThreshold(120); },
     Key::quietReminderStillThreshold, 120.0},
    {"threshold 1000", [] { return P::setQuietReminderStillThreshold(1000); },
     Key::quietReminderStillThreshold, 300.0},
    {"threshold NaN", [] { return P::setQuietReminderStillThreshold(nan); },
     Key::quietReminderStillThreshold, 45.0},
    {"frame rate 0", [] { return P::setCaptureFrameRate(0); }, Key::captureFrameRate,
     std::int64_t{30}},
    {"frame rate -5", [] { return P::setCaptureFrameRate(-5); }, Key::captureFrameRate,
     std::int64_t{30}},
    {"frame rate 200", [] { return P::setCaptureFrameRate(200); }, Key::captureFrameRate,
     std::int64_t{60}},
    {"frame rate 24", [] { return P::setCaptureFrameRate(24); }, Key::captureFrameRate,
     std::int64_t{24}},
    {"title \"1 fps\"", [] { return P::setCaptureFrameRateFromTitle("1 fps"); },
     Key::captureFrameRate, std::int64_t{1}},
    {"title \"60 fps\"", [] { return P::setCaptureFrameRateFromTitle("60 fps"); },
     Key::captureFrameRate, std::int64_t{60}},
    {"title \" 5 fps\"", [] { return P::setCaptureFrameRateFromTitle(" 5 fps"); },
     Key::captureFrameRate, std::int64_t{5}},
    {"title \"fps\"", [] { return P::setCaptureFrameRateFromTitle("fps"); }, Key::captureFrameRate,
     std::int64_t{30}},
    {"title \"\"", [] { return P::setCaptureFrameRateFromTitle(""); }, Key::captureFrameRate,
     std::int64_t{30}},
    {"title \"24.5 fps\"", [] { return P::setCaptureFrameRateFromTitle("24.5 fps"); },
     Key::captureFrameRate, std::int64_t{30}},
    {"title \"24fps\"", [] { return P::setCaptureFrameRateFromTitle("24fps"); },
     Key::captureFrameRate, std::int64_t{30}},
    {"style amber", [] { return P::setTriggerStyle(TriggerStyle::amber); }, Key::triggerStyle,
     std::string("琥珀橙")},
    {"style rose", [] { return P::setTriggerStyle(TriggerStyle::rose); }, Key::triggerStyle,
     std::string("玫瑰粉")},
    {"style sage", [] { return P::setTriggerStyle(TriggerStyle::sage); }, Key::triggerStyle,
     std::string("鼠尾草绿")},
    {"appearance dark", [] { return P::setAppearance(AppearanceMode::dark); }, Key::appearance,
     std::string("深色")},
    {"appearance light", [] { return P::setAppearance(AppearanceMode::light); }, Key::appearance,
     std::string("浅色")},
    {"appearance system", [] { return P::setAppearance(AppearanceMode::system); }, Key::appearance,
     std::string("跟随系统")},
    {"main screen", [] { return P::setDefaultScreen("主屏幕"); }, Key::defaultScreen,
     std::string("主屏幕")},
    {"unknown screen", [] { return P::setDefaultScreen("左屏幕"); }, Key::defaultScreen,
     std::nullopt},
    {"hover trigger off", [] { return P::setHoverTriggerEnabled(false); }, Key::hoverTriggerEnabled,
     false},
    {"thumbnails off", [] { return P::setShowMenuThumbnails(false); }, Key::menuThumbnails, false},
    {"onboarding done", [] { return P::setOnboardingCompleted(true); }, Key::onboardingCompleted,
     true},
    {"automatic update check off", [] { return P::setAutomaticUpdateCheck(false); },
     Key::automaticUpdateCheck, false},
    {"restore pins off", [] { return P::setRestorePinsAtStart(false); }, Key::restorePinsAtStart,
     false},
};

// Read across the rows, width clamps to 160..1280 (100 gives 160.0, 5000 gives 1280.0) and
// threshold clamps to 5..300 with 44.5 stored as 45.0. A NaN width is refused, but a NaN threshold
// stores 45.0. Frame rates of 0 or -5 become 30 and 200 becomes 60.
TEST_F(VindlePreferencesWriteTest, WritersClampAndStoreTheTypeTheirReaderExpects) {
    for (const WriteCase& c : writeCases) {
        // Each row gets an empty store, so a value from an earlier row cannot satisfy a later
        // row's check or hide a refused write.
        AppPreferencesDomain::install(std::make_shared<MemoryPreferenceStore>());
        // Title parsing accepts "N fps" with a leading space (" 5 fps" gives 5). "24fps", "24.5
        // fps", "fps" and the empty title still succeed and store the fallback 30 instead of
        // failing.
        const Status status = c.apply();
        EXPECT_EQ(status.has_value(), c.expected.has_value()) << c.write;
        if (!status) {
            // A refused write must report invalidData specifically, not just any error.
            EXPECT_EQ(status.error().code, ErrorCode::invalidData) << c.write;
        }
        // The whole optional variant is compared, so 640 stored as an integer would not equal the
        // expected 640.0, and a refused row needs the key to stay absent.
        EXPECT_EQ(AppPreferencesDomain::defaults().object(c.key), c.expected) << c.write;
    }
}

// One writer of each setting, with a value it takes.
const std::map<std::string_view, std::function<Status()>> writers = {
    {Key::language, [] { return P::setLanguage(AppLanguage::japanese); }},
    {Key::appearance, [] { return P::setAppearance(AppearanceMode::dark); }},
    {Key::triggerStyle, [] { return P::setTriggerStyle(TriggerStyle::rose); }},
    {Key::hoverTriggerEnabled, [] { return P::setHoverTriggerEnabled(false); }},
    {Key::previewOnHoverEnabled, [] { return P::setPreviewOnHoverEnabled(false); }},
    {Key::focusModeEnabled, [] { return P::setFocusModeEnabled(true); }},
    {Key::doubleClickClosesMiniWindow, [] { return P::setDoubleClickClosesMiniWindow(false); }},
    {Key::quietReminderEnabled, [] { return P::setQuietReminderEnabled(true); }},
    {Key::quietReminderStillThreshold, [] { return P::setQuietReminderStillThreshold(60); }},
    {Key::menuThumbnails, [] { return P::setShowMenuThumbnails(false); }},
    {Key::defaultMiniWindowWidth, [] { return P::setDefaultMiniWindowWidth(500); }},
    {Key::previewDelay, [] { return P::setPreviewDelay(1); }},
    {Key::previewScale, [] { return P::setPreviewScale(2); }},
    {Key::captureFrameRate, [] { return P::setCaptureFrameRate(24); }},
    {Key::miniWindowOpacity, [] { return P::setMiniWindowOpacity(1); }},
    {Key::miniWindowPlacement, [] { return P::setMiniWindowPlacement("上"); }},
    {Key::defaultScreen, [] { return P::setDefaultScreen("主屏幕"); }},
    {Key::onboardingCompleted, [] { return P::setOnboardingCompleted(true); }},
    {Key::automaticUpdateCheck, [] { return P::setAutomaticUpdateCheck(false); }},
    {Key::restorePinsAtStart, [] { return P::setRestorePinsAtStart(false); }},
};

// A typed number read ignores an integer, a flag read ignores a string: each writer must
// store what its setting's reader takes, whole numbers included.
TEST_F(VindlePreferencesWriteTest, EveryWriterStoresTheTypeItsReaderTakes) {
    // Driving the loop from PreferenceKey::all, not from the writers map, makes a newly described
    // setting fail here until it gets an entry in `writers`.
    for (const PreferenceDescriptor& setting : PreferenceKey::all) {
        SCOPED_TRACE(setting.key);
        const auto writer = writers.find(setting.key);
        // ASSERT stops this iteration's body, so a missing writer is reported once under the key's
        // trace instead of dereferencing end().
        ASSERT_NE(writer, writers.end()) << "no writer is tested";
        // A fresh store makes the value read below come from this writer alone.
        AppPreferencesDomain::install(std::make_shared<MemoryPreferenceStore>());
        // The sample values in `writers` are chosen to be accepted, so a failure here means the
        // writer rejected a valid value.
        ASSERT_TRUE(writer->second());
        const auto value = AppPreferencesDomain::defaults().object(setting.key);
        ASSERT_TRUE(value);
        // The descriptor's declared type picks which variant alternative the stored value must
        // hold. For example, captureFrameRate must hold std::int64_t and previewDelay must hold
        // double even for the whole number 1.
        switch (setting.type) {
        case PreferenceType::boolean:
            EXPECT_TRUE(std::holds_alternative<bool>(*value));
            break;
        case PreferenceType::integer:
            EXPECT_TRUE(std::holds_alternative<std::int64_t>(*value));
            break;
        case PreferenceType::real:
            EXPECT_TRUE(std::holds_alternative<double>(*value));
            break;
        case PreferenceType::string:
            EXPECT_TRUE(std::holds_alternative<std::string>(*value));
            break;
        }
        // Holding the right type is not enough: the value must also pass the access layer's
        // usability check for that descriptor.
        EXPECT_TRUE(PreferenceAccess::isUsable(setting, *value));
    }
}

// Every value written here lies inside its clamp range, so the typed readers must return it
// unchanged. Threshold 120 is within 5..300, width 480 within 160..1280, and "10 fps" parses to
// the integer 10.
TEST_F(VindlePreferencesWriteTest, WrittenValuesReadBackAsWritten) {
    ASSERT_TRUE(P::setQuietReminderStillThreshold(120));
    ASSERT_TRUE(P::setPreviewDelay(0.2));
    ASSERT_TRUE(P::setCaptureFrameRateFromTitle("10 fps"));
    ASSERT_TRUE(P::setDefaultMiniWindowWidth(480));
    ASSERT_TRUE(P::setTriggerStyle(TriggerStyle::rose));
    ASSERT_TRUE(P::setFocusModeEnabled(true));
    EXPECT_EQ(P::quietReminderStillThreshold(), 120.0);
    EXPECT_EQ(P::previewDelay(), 0.2);
    EXPECT_EQ(P::captureFrameRate(), 10);
    EXPECT_EQ(P::defaultMiniWindowWidth(), 480.0);
    EXPECT_EQ(P::triggerStyle(), TriggerStyle::rose);
    EXPECT_TRUE(P::focusModeEnabled());
}

// Fixture with its own NotificationCenter that counts placement-change posts, keeping these tests
// apart from observers on the default center.
class PlacementSetterTest : public PreferenceDomainTest {
protected:
    void SetUp() override {
        PreferenceDomainTest::SetUp();
        // The observation is kept in a member so the counter stays registered for the whole test.
        counting = center.addObserver(PreferenceNotification::miniWindowPlacementDidChange,
                                      [this] { ++posts; });
    }

    // Declared before `counting`, so members are destroyed in reverse order and the observation
    // goes before the center it was registered on.
    NotificationCenter center;
    int posts = 0;
    NotificationCenter::Observation counting;
};

// Posting and writing happen on every accepted call, even when the value is unchanged. Writing "右"
// twice raises posts and store writes from 1 to 3, and the four entries of placementDirections
// bring posts to 7.
TEST_F(PlacementSetterTest, AcceptedValuesAreWrittenAndPostedEveryTime) {
    ASSERT_TRUE(P::setMiniWindowPlacement("左", center));
    EXPECT_EQ(P::miniWindowPlacement(), "左");
    EXPECT_EQ(posts, 1);

    ASSERT_TRUE(P::setMiniWindowPlacement("右", center));
    ASSERT_TRUE(P::setMiniWindowPlacement("右", center));
    EXPECT_EQ(P::miniWindowPlacement(), "右");
    EXPECT_EQ(posts, 3);
    EXPECT_EQ(store->writes, 3);

    for (const std::string_view direction : P::placementDirections) {
        ASSERT_TRUE(P::setMiniWindowPlacement(direction, center));
        EXPECT_EQ(P::miniWindowPlacement(), direction);
    }
    EXPECT_EQ(posts, 7);
}

// The rejected inputs are two accepted tokens joined, the empty string, a non-token word, a token
// with a trailing space, and a character outside the list. Each must fail with invalidData and
// leave the post count, write count and stored placement untouched.
TEST_F(PlacementSetterTest, ValuesOutsideTheFourTokensChangeNothingAndPostNothing) {
    ASSERT_TRUE(P::setMiniWindowPlacement("上", center));
    ASSERT_EQ(posts, 1);
    const int writesBefore = store->writes;

    for (const std::string_view rejected : {"左上", "", "left", "右 ", "中"}) {
        const Status status = P::setMiniWindowPlacement(rejected, center);
        ASSERT_FALSE(status) << rejected;
        EXPECT_EQ(status.error().code, ErrorCode::invalidData);
    }
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(store->writes, writesBefore);
    EXPECT_EQ(P::miniWindowPlacement(), "上");
}

// Without a center argument the setter posts on the shared default center. With one, it posts
// there only, so each counter sees exactly one post.
TEST_F(PlacementSetterTest, PostsOnTheDefaultCenterUnlessAnotherIsGiven) {
    int defaultPosts = 0;
    NotificationCenter& shared = NotificationCenter::defaultCenter();
    auto observation = shared.addObserver(PreferenceNotification::miniWindowPlacementDidChange,
                                          [&] { ++defaultPosts; });
    EXPECT_TRUE(P::setMiniWindowPlacement("下"));
    EXPECT_TRUE(P::setMiniWindowPlacement("左", center));
    observation.reset();
    EXPECT_EQ(defaultPosts, 1);
    EXPECT_EQ(posts, 1);
}

// Observers on three notification names on the shared center show that four other writers post
// nothing, while one placement write posts once.
TEST_F(VindlePreferencesWriteTest, OnlyThePlacementSetterPosts) {
    NotificationCenter& shared = NotificationCenter::defaultCenter();
    int posts = 0;
    // The observations are held in a vector for the whole test so every observer stays registered.
    std::vector<NotificationCenter::Observation> observations;
    for (const char* name : {PreferenceNotification::miniWindowPlacementDidChange,
                             PreferenceNotification::appLanguageDidChange,
                             PreferenceNotification::shortcutPreferencesDidChange})
        observations.push_back(shared.addObserver(name, [&] { ++posts; }));

    ASSERT_TRUE(P::setTriggerStyle(TriggerStyle::amber));
    ASSERT_TRUE(P::setAppearance(AppearanceMode::dark));
    ASSERT_TRUE(P::setCaptureFrameRate(10));
    ASSERT_TRUE(P::setHoverTriggerEnabled(false));
    EXPECT_EQ(posts, 0);
    ASSERT_TRUE(P::setMiniWindowPlacement("左"));
    EXPECT_EQ(posts, 1);
}

} // namespace
} // namespace quillet
