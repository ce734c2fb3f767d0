/*
 * Checks preferredLanguages against LocaleEnvironment values given as four optional strings. As
 * the rows show, every entry of the first, colon-separated value comes first, then the first
 * non-empty one of the other three in order. Each entry is cut to the part before any '.' codeset
 * or '@' modifier, and empty list entries and C, C.UTF-8 and POSIX are left out.
 */
#include "core/localization/PreferredLanguages.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// The name becomes the test's suffix through the lambda passed to the instantiation.
struct EnvironmentCase {
    const char* name;
    LocaleEnvironment environment;
    std::vector<std::string> expected;
};

class PreferredLanguageList : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(PreferredLanguageList, ComesFromTheLocaleVariables) {
    EXPECT_EQ(preferredLanguages(GetParam().environment), GetParam().expected);
}

using std::nullopt;

// In CIsNoPreference the C in the second slot still decides, so the ja_JP.UTF-8 after it yields
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Variables, PreferredLanguageList,
    ::testing::Values(
        EnvironmentCase{"NothingSet", {nullopt, nullopt, nullopt, nullopt}, {}},
        EnvironmentCase{"LangOnly", {nullopt, nullopt, nullopt, "de_AT.UTF-8"}, {"de_AT"}},
        EnvironmentCase{"ModifierDropped", {nullopt, nullopt, nullopt, "de_DE@euro"}, {"de_DE"}},
        EnvironmentCase{"CodesetAndModifierDropped",
                        {nullopt, nullopt, nullopt, "sr_RS.UTF-8@latin"},
                        {"sr_RS"}},
        EnvironmentCase{
            "LcAllWins", {nullopt, "fr_CA.UTF-8", "ja_JP.UTF-8", "de_DE.UTF-8"}, {"fr_CA"}},
        EnvironmentCase{
            "LcMessagesBeforeLang", {nullopt, nullopt, "ja_JP.UTF-8", "de_DE.UTF-8"}, {"ja_JP"}},
        EnvironmentCase{"EmptyCountsAsUnset", {"", "", "", "ko_KR.UTF-8"}, {"ko_KR"}},
        EnvironmentCase{"LanguageListFirst",
                        {"pt_BR:fr_CA::en", nullopt, nullopt, "de_DE.UTF-8"},
                        {"pt_BR", "fr_CA", "en", "de_DE"}},
        EnvironmentCase{"CIsNoPreference", {nullopt, "C", "ja_JP.UTF-8", nullopt}, {}},
        EnvironmentCase{"CUtf8IsNoPreference", {nullopt, nullopt, nullopt, "C.UTF-8"}, {}},
        EnvironmentCase{
            "PosixInTheListIsSkipped", {"POSIX:zh_TW", nullopt, nullopt, "POSIX"}, {"zh_TW"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quillet
