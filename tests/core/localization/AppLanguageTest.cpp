/*
 * Checks language resolution. effectiveLanguage picks a language from the stored choice and the
 * system's preferred list, and appLanguageFromStoredValue reads a stored setting. Each raw value
 * and display name must also map back to its language.
 */
#include "core/localization/AppLanguage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillet {
namespace {

struct ResolutionCase {
    AppLanguage language;
    std::vector<std::string> preferred;
    AppLanguage expected;
};

class EffectiveLanguage : public ::testing::TestWithParam<ResolutionCase> {};

TEST_P(EffectiveLanguage, FollowsThePreferredList) {
    const auto& c = GetParam();
    EXPECT_EQ(effectiveLanguage(c.language, c.preferred), c.expected);
}

// An explicit choice ignores the list. For system, entries are tried in order and the first
// supported one wins, whatever their case and with - or _ as separator. Chinese with region HK, MO
// or TW is traditional even when tagged Hans, and bare zh is simplified. Empty or malformed
// entries, the word system and three-letter codes are skipped, and an empty list or one with no
// match gives English.
INSTANTIATE_TEST_SUITE_P(
    Lists, EffectiveLanguage,
    ::testing::Values(
        ResolutionCase{AppLanguage::system, {"de-AT"}, AppLanguage::german},
        ResolutionCase{AppLanguage::system, {"zh-HK"}, AppLanguage::traditionalChinese},
        ResolutionCase{AppLanguage::system, {"zh-Hans-HK"}, AppLanguage::traditionalChinese},
        ResolutionCase{AppLanguage::system, {"zh-Hans-CN"}, AppLanguage::simplifiedChinese},
        ResolutionCase{AppLanguage::system, {"zh_TW"}, AppLanguage::traditionalChinese},
        ResolutionCase{AppLanguage::system, {"zh-MO"}, AppLanguage::traditionalChinese},
        ResolutionCase{AppLanguage::system, {"zh"}, AppLanguage::simplifiedChinese},
        ResolutionCase{AppLanguage::system, {"pt-BR"}, AppLanguage::english},
        ResolutionCase{AppLanguage::system, {"pt-BR", "fr-CA"}, AppLanguage::french},
        ResolutionCase{AppLanguage::system, {"EN_gb"}, AppLanguage::english},
        ResolutionCase{AppLanguage::system, {"ja-JP", "en-US"}, AppLanguage::japanese},
        ResolutionCase{AppLanguage::system, {}, AppLanguage::english},
        ResolutionCase{AppLanguage::system, {"", "--", "_", "ko_KR"}, AppLanguage::korean},
        ResolutionCase{AppLanguage::system, {"system", "es-419"}, AppLanguage::spanish},
        ResolutionCase{AppLanguage::system, {"zho", "deu"}, AppLanguage::english},
        ResolutionCase{AppLanguage::simplifiedChinese, {"fr-FR"}, AppLanguage::simplifiedChinese},
        ResolutionCase{AppLanguage::german, {}, AppLanguage::german}));

struct StoredCase {
    std::optional<std::string> stored;
    AppLanguage expected;
};

class StoredLanguage : public ::testing::TestWithParam<StoredCase> {};

// A stored raw value must match exactly, so ZH-HANS does not, and display names in any language
// are accepted next. Nothing stored means system, while an empty or unknown value gives English.
TEST_P(StoredLanguage, ReadsRawValuesThenDisplayNames) {
    EXPECT_EQ(appLanguageFromStoredValue(GetParam().stored), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, StoredLanguage,
                         ::testing::Values(StoredCase{std::nullopt, AppLanguage::system},
                                           StoredCase{"system", AppLanguage::system},
                                           StoredCase{"zh-Hans", AppLanguage::simplifiedChinese},
                                           StoredCase{"ZH-HANS", AppLanguage::english},
                                           StoredCase{"English", AppLanguage::english},
                                           StoredCase{"简体中文", AppLanguage::simplifiedChinese},
                                           StoredCase{"跟随系统", AppLanguage::system},
                                           StoredCase{"Deutsch", AppLanguage::german},
                                           StoredCase{"de-AT", AppLanguage::english},
                                           StoredCase{"", AppLanguage::english}));

TEST(AppLanguage, CasesRawValuesAndDisplayNames) {
    // Nine languages with system first; the selectable list keeps the same order without system.
    ASSERT_EQ(allAppLanguages.size(), 9u);
    EXPECT_EQ(allAppLanguages.front(), AppLanguage::system);
    for (std::size_t i = 0; i < selectableAppLanguages.size(); ++i)
        EXPECT_EQ(selectableAppLanguages[i], allAppLanguages[i + 1]);
    std::string raws;
    for (AppLanguage language : allAppLanguages) {
        // Each name is followed by a space, hence the trailing space in the expected string.
        raws += std::string(rawValue(language)) + " ";
        EXPECT_EQ(appLanguageFromRawValue(rawValue(language)), language);
        EXPECT_EQ(appLanguageFromDisplayName(displayName(language)), language);
    }
    EXPECT_EQ(raws, "system zh-Hans zh-Hant en ja ko fr de es ");
    EXPECT_EQ(displayName(AppLanguage::traditionalChinese), "繁體中文");
    // Both lookups are exact: an uppercase raw value or a lowercase display name finds nothing.
    EXPECT_EQ(appLanguageFromRawValue("EN"), std::nullopt);
    EXPECT_EQ(appLanguageFromDisplayName("english"), std::nullopt);
}

} // namespace
} // namespace quillet
