/*
 * Checks the Qt-backed formatter for every shipped language: counts are printed without digit
 * grouping, and medium date-times drop the weekday and abbreviate the month. Each date case
 * compares both the pattern built for the language's locale and the text produced for one fixed
 * moment, with the time zone pinned to UTC through TZ for the test and put back afterwards.
 */
#include "app/localization/QtLocaleFormatting.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <ctime>

namespace quillet {
namespace {

const char* const languages[] = {"zh-Hans", "zh-Hant", "en", "ja", "ko", "fr", "de", "es"};

TEST(QtLocaleFormatting, CountsHaveNoGroupingInAnyLanguage) {
    const QtLocaleFormatting formatting;
    for (const char* language : languages) {
        // Both a positive and a negative value are checked, so the minus sign must survive while
        // grouping separators never appear.
        EXPECT_EQ(formatting.count(12345, language), "12345") << language;
        EXPECT_EQ(formatting.count(-1234567, language), "-1234567") << language;
    }
}

struct DateCase {
    const char* language;
    const char* format;
    const char* text;
};

class MediumDate : public ::testing::TestWithParam<DateCase> {
protected:
    // Dates are shown in local time; pin it so the expected texts hold anywhere.
    void SetUp() override {
        // hadZone is recorded apart from the value so an unset TZ is unset again rather than
        // restored as empty.
        hadZone = qEnvironmentVariableIsSet("TZ");
        savedZone = qgetenv("TZ");
        qputenv("TZ", "UTC");
        // tzset makes the C library reread TZ; without it the change might not reach local-time
        // conversion.
        tzset();
    }
    void TearDown() override {
        if (hadZone)
            qputenv("TZ", savedZone);
        else
            qunsetenv("TZ");
        // Called again after restoring so later tests see the original zone.
        tzset();
    }

    bool hadZone = false;
    QByteArray savedZone;
};

TEST_P(MediumDate, DropsTheWeekdayAndAbbreviatesTheMonth) {
    const auto& c = GetParam();
    EXPECT_EQ(QtLocaleFormatting::mediumDateTimeFormat(localeFor(c.language)).toStdString(),
              c.format);
    // 2024-12-13 17:47 UTC.
    const MessageTime moment{std::chrono::seconds(1734112020)};
    // The pattern and the rendered text are checked separately, so a wrong pattern and a wrong
    // conversion fail distinctly.
    EXPECT_EQ(QtLocaleFormatting().date(moment, c.language), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, MediumDate,
    ::testing::Values(DateCase{"zh-Hans", "yyyy年M月d日 HH:mm", "2024年12月13日 17:47"},
                      DateCase{"zh-Hant", "yyyy年M月d日 APh:mm", "2024年12月13日 下午5:47"},
                      DateCase{"en", "MMM d, yyyy h:mm AP", "Dec 13, 2024 5:47 PM"},
                      DateCase{"ja", "yyyy年M月d日 H:mm", "2024年12月13日 17:47"},
                      DateCase{"ko", "yyyy년 M월 d일 AP h:mm", "2024년 12월 13일 오후 5:47"},
                      DateCase{"fr", "d MMM yyyy HH:mm", "13 déc. 2024 17:47"},
                      DateCase{"de", "d. MMM yyyy HH:mm", "13. Dez. 2024 17:47"},
                      DateCase{"es", "d 'de' MMM 'de' yyyy H:mm", "13 de dic de 2024 17:47"}),
    [](const auto& info) {
        // Parameter names must be alphanumeric for gtest, so "zh-Hans" becomes "zhHans".
        std::string name = info.param.language;
        std::erase(name, '-');
        return name;
    });

} // namespace
} // namespace quillet
