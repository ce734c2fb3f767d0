/*
 * Tests the language setting. Each call to the setter stores the raw language code and then asks
 * the installed reload scheduler for one reload, even when the language is unchanged. The setter
 * still writes when no scheduler is set. Separately, storedAppLanguage reads the stored value back
 * as a language. The fixture puts a fresh in-memory store in place of the preferences domain for
 * each test.
 */
#include "core/preferences/LanguagePreference.h"

#include "core/preferences/AppPreferencesDomain.h"
#include "core/preferences/VindlePreferences.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillet {
namespace {

class LanguagePreferenceTest : public ::testing::Test {
protected:
    void SetUp() override { previous = AppPreferencesDomain::install(store); }
    void TearDown() override {
        // The scheduler is cleared before the domain is restored because the lambda captures the
        // test body's locals by reference, and those locals are gone once the test body has
        // returned.
        setLanguageReloadScheduler({});
        AppPreferencesDomain::install(previous);
    }

    std::shared_ptr<MemoryPreferenceStore> store = std::make_shared<MemoryPreferenceStore>();
    std::shared_ptr<PreferenceStore> previous;
};

TEST_F(LanguagePreferenceTest, SetterWritesTheRawValueThenAsksForOneReload) {
    int reloads = 0;
    std::optional<PreferenceValue> storedWhenAsked;
    // The lambda reads the store at the moment it is called, so the check on storedWhenAsked shows
    // the value was written before the reload was requested.
    setLanguageReloadScheduler([&] {
        ++reloads;
        storedWhenAsked = store->object("language");
    });

    ASSERT_TRUE(VindlePreferences::setLanguage(AppLanguage::traditionalChinese));
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(storedWhenAsked, PreferenceValue(std::string("zh-Hant")));

    // Choosing the language already in effect still asks again.
    ASSERT_TRUE(VindlePreferences::setLanguage(AppLanguage::traditionalChinese));
    EXPECT_EQ(reloads, 2);
    ASSERT_TRUE(VindlePreferences::setLanguage(AppLanguage::system));
    EXPECT_EQ(store->object("language"), PreferenceValue(std::string("system")));
    EXPECT_EQ(reloads, 3);
}

TEST_F(LanguagePreferenceTest, SetterWithoutSchedulerStillWrites) {
    ASSERT_TRUE(VindlePreferences::setLanguage(AppLanguage::korean));
    EXPECT_EQ(storedAppLanguage(), AppLanguage::korean);
}

TEST_F(LanguagePreferenceTest, StoredChoiceReadsLikeTheLanguagePreference) {
    EXPECT_EQ(storedAppLanguage(), AppLanguage::system);
    ASSERT_TRUE(store->set("language", std::string("Français")));
    // A stored language name also reads back, an unknown string reads as English, and a non-string
    // value reads as the system choice.
    EXPECT_EQ(storedAppLanguage(), AppLanguage::french);
    ASSERT_TRUE(store->set("language", std::string("klingon")));
    EXPECT_EQ(storedAppLanguage(), AppLanguage::english);
    // A value of another type is no stored string at all.
    ASSERT_TRUE(store->set("language", std::int64_t{3}));
    EXPECT_EQ(storedAppLanguage(), AppLanguage::system);
}

} // namespace
} // namespace quillet
