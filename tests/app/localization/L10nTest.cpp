/*
 * Checks the localization entry points against each supported language: number formatting with
 * half-to-even rounding, how the locale is picked from the stored choice and then the environment,
 * and message lookup in the shipped translation tables. Each test installs an in-memory
 * preferences store and, where the environment matters, pins the locale variables so results do
 * not depend on the machine.
 */
#include "app/localization/L10n.h"

#include "LocalizationTestSupport.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::ScopedLocaleEnvironment;
using test::ScopedPreferences;

// One row of the number table: stored language, value, digit count passed to L10n::number, and the
// exact text expected.
struct NumberCase {
    const char* language;
    double value;
    int digits;
    const char* expected;
};

class L10nNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(L10nNumber, RoundsHalvesToEvenInTheStoredLanguage) {
    ScopedPreferences preferences;
    preferences.setLanguage(GetParam().language);
    EXPECT_EQ(L10n::number(GetParam().value, GetParam().digits).toStdString(), GetParam().expected);
}

// Ties go to the even digit: 1.25 gives 1.2, -0.75 gives -0.8, and 12345.5 with 0 digits gives
// 12346 with no grouping; trailing zeros are dropped, so 2.0 gives "2" and 1.5 with 2 digits gives
// "1.5".
INSTANTIATE_TEST_SUITE_P(
    Values, L10nNumber,
    ::testing::Values(NumberCase{"de", 2.0, 1, "2"}, NumberCase{"de", 1.25, 1, "1,2"},
                      NumberCase{"en", 1.25, 1, "1.2"}, NumberCase{"fr", 1.35, 1, "1,4"},
                      NumberCase{"de", -0.75, 1, "-0,8"}, NumberCase{"de", 12345.5, 0, "12346"},
                      NumberCase{"ja", 1.5, 2, "1.5"}));

TEST(L10n, LocaleFollowsTheStoredChoiceThenTheEnvironment) {
    ScopedPreferences preferences;
    // LANGUAGE is consulted before LANG: pt_BR is passed over and zh_TW wins, so the German LANG
    // is never reached.
    ScopedLocaleEnvironment environment("pt_BR:zh_TW", "de_DE.UTF-8");
    EXPECT_EQ(L10n::effectiveAppLanguage(), AppLanguage::traditionalChinese);
    EXPECT_EQ(L10n::locale().name().toStdString(), "zh_TW");
    preferences.setLanguage("ja");
    EXPECT_EQ(L10n::locale().name().toStdString(), "ja_JP");
    // Going back to "system" with LANGUAGE unset and a C LANG falls back to English; cLocale is
    // destroyed before environment, so the outer scope restores the original variables last.
    preferences.setLanguage("system");
    ScopedLocaleEnvironment cLocale(std::nullopt, "C.UTF-8");
    EXPECT_EQ(L10n::effectiveAppLanguage(), AppLanguage::english);
}

// The shipped tables are copied next to the test program, as they are next to Quillet.
TEST(L10n, TextsComeFromTheShippedTablesInTheStoredLanguage) {
    // Without the copied tables every lookup below would return its key, so the test stops here
    // instead.
    ASSERT_TRUE(L10n::catalog().resourceBundleURL().has_value());
    ScopedPreferences preferences;
    ScopedLocaleEnvironment environment("fr_FR");

    preferences.setLanguage("zh-Hans");
    EXPECT_EQ(L10n::text(message("关闭")).toStdString(), "关闭");
    const QString chinese = L10n::text(message(MessageKey::windowCount, 12345));
    // Only the digits are checked, so the test holds whatever wording the table uses around the
    // count.
    EXPECT_TRUE(chinese.contains(QLatin1String("12345"))) << chinese.toStdString();

    preferences.setLanguage("system");
    const QString french = L10n::text(message("关闭"));
    // The French text must differ from the key itself and from the English string, proving the
    // table was actually consulted.
    EXPECT_NE(french, QStringLiteral("关闭"));
    EXPECT_NE(french, QStringLiteral("Request failed."));
    // The string_view overload must find the same entry as the message() form, while an unknown
    // key comes back unchanged.
    EXPECT_EQ(L10n::text(std::string_view("关闭")), french);
    EXPECT_EQ(L10n::text(std::string_view("不是任何消息")).toStdString(), "不是任何消息");
}

} // namespace
} // namespace quillet
