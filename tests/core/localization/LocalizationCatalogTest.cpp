/*
 * Exercises LocalizationCatalog against small bundles written to a temporary directory. It covers
 * how the catalog resolves the effective language, falls back to English for missing or empty
 * templates, chooses plural forms, fills slots through a tagging formatter and turns mismatches
 * into failure text. Other tests cover finding the bundle beside the program, matching language
 * directories, reading property-list tables and auditing which keys each language has. Each test
 * builds its own bundle and catalog, so no state passes between them, and TaggingFormatting's
 * output shows which locale a number or date was formatted for.
 */
#include "core/localization/LocalizationCatalog.h"

#include "LocalizationFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace quillet {
namespace {

using test::Entries;
using test::pluralsPlist;
using test::stringsPlist;
using test::TaggingFormatting;
using test::TemporaryBundle;

// The key derived from a source text, given to both German and English so source-text keys and
// run-time source-text lookup can be tested.
const std::string closeKey(rawValue(messageKey("关闭")));

// English is complete for the keys used here; German lacks "windows.count" and has an
// empty "update.available"; Japanese has no failure text.
void writeLookupBundle(const TemporaryBundle& bundle) {
    // update.no_release holds an unresolved plural variable and update.incompatible a doubled
    // percent sign, both for the cases below. about.feedback_action is absent in every language.
    bundle.write("en.lproj", "Localizable.strings",
                 stringsPlist({{"error.request_failed", "The request failed."},
                               {"about.feedback_title", "Feedback"},
                               {"windows.count", "%@ windows"},
                               {"update.available", "Version %@ is available"},
                               {"update.cached_available", "Version %@ (checked %@)"},
                               {"update.last_checked", "Last checked %@"},
                               {"update.version_build", "%@ (%@) %%"},
                               {"update.incompatible", "100%%"},
                               {"update.no_release", "%#@count@ releases"},
                               {closeKey, "Close"}}));
    // English has both plural forms, so 1 takes "%@ window" while 0 and 12345 take "%@ windows".
    bundle.write("en.lproj", "Localizable.stringsdict",
                 pluralsPlist({{"windows.count", "%@ window", "%@ windows"}}));
    // Four German entries, one of them empty, so three non-empty templates. windows.count is left
    // to English.
    bundle.write("de.lproj", "Localizable.strings",
                 stringsPlist({{"error.request_failed", "Anfrage fehlgeschlagen."},
                               {"about.feedback_title", "Feedback geben"},
                               {"update.available", ""},
                               {closeKey, "Schließen"}}));
    // French has a plain template and both plural forms; the cases below expect 0 to take the
    // singular form and -1 the plural.
    bundle.write("fr.lproj", "Localizable.strings",
                 stringsPlist({{"windows.count", "%@ fenêtres"}}));
    bundle.write("fr.lproj", "Localizable.stringsdict",
                 pluralsPlist({{"windows.count", "%@ fenêtre", "%@ fenêtres"}}));
    // Japanese has a singular form that is never picked: the cases expect 1 to take the other
    // form.
    bundle.write("ja.lproj", "Localizable.strings",
                 stringsPlist({{"windows.count", "%@ 個のウィンドウ"}}));
    bundle.write("ja.lproj", "Localizable.stringsdict",
                 pluralsPlist({{"windows.count", "%@ 個（単数）", "%@ 個のウィンドウ"}}));
    // Spanish has a plural entry without the singular form.
    bundle.write("es.lproj", "Localizable.strings",
                 stringsPlist({{"windows.count", "%@ ventanas (plantilla)"}}));
    // pluralsPlist leaves out an empty form, so this Spanish entry has only other.
    bundle.write("es.lproj", "Localizable.stringsdict",
                 pluralsPlist({{"windows.count", "", "%@ ventanas"}}));
}

// A message time that many seconds after the epoch; TaggingFormatting prints it back as
// "date:<seconds>@<locale>".
MessageTime at(std::int64_t seconds) {
    return MessageTime(std::chrono::seconds(seconds));
}

// One lookup: name labels the generated test, and preferred is the list handed to text, which the
// cases here fill only together with AppLanguage::system.
struct LookupCase {
    const char* name;
    AppLanguage language;
    std::vector<std::string> preferred;
    LocalizedMessage message;
    std::string expected;
};

class CatalogLookup : public ::testing::TestWithParam<LookupCase> {};

// Each case gets a fresh bundle and catalog, so the cases share no files.
TEST_P(CatalogLookup, GivesTheExpectedText) {
    TemporaryBundle bundle;
    writeLookupBundle(bundle);
    const LocalizationCatalog catalog(bundle.path());
    const TaggingFormatting formatting;
    const auto& c = GetParam();
    EXPECT_EQ(catalog.text(c.message, c.language, c.preferred, formatting), c.expected);
}

// Counts and dates are formatted for the effective language even when the template falls back to
// English, e.g. "1@de window", and an empty template counts as missing. A wrong argument count or
// a leftover plural variable yields the effective language's failure text. A language with no
// failure text of its own gets the literal "Request failed." rather than English's entry.
INSTANTIATE_TEST_SUITE_P(
    Rules, CatalogLookup,
    ::testing::Values(
        LookupCase{"GermanTemplateForAustrianSystem",
                   AppLanguage::system,
                   {"de-AT"},
                   message(MessageKey::feedbackTitle),
                   "Feedback geben"},
        LookupCase{"MissingInGermanIsEnglishWithGermanNumbers",
                   AppLanguage::system,
                   {"de-AT"},
                   message(MessageKey::windowCount, 1),
                   "1@de window"},
        LookupCase{"MissingInGermanIsEnglishWithGermanDates",
                   AppLanguage::german,
                   {},
                   message(MessageKey::lastChecked, at(100)),
                   "Last checked date:100@de"},
        LookupCase{"EmptyInGermanIsEnglish",
                   AppLanguage::german,
                   {},
                   message(MessageKey::updateAvailable, "2.0"),
                   "Version 2.0 is available"},
        LookupCase{
            "SourceTextKeyTranslated", AppLanguage::german, {}, message("关闭"), "Schließen"},
        LookupCase{"EnglishOneWindow",
                   AppLanguage::english,
                   {},
                   message(MessageKey::windowCount, 1),
                   "1@en window"},
        LookupCase{"EnglishZeroWindows",
                   AppLanguage::english,
                   {},
                   message(MessageKey::windowCount, 0),
                   "0@en windows"},
        LookupCase{"FrenchZeroIsSingular",
                   AppLanguage::french,
                   {},
                   message(MessageKey::windowCount, 0),
                   "0@fr fenêtre"},
        LookupCase{"FrenchTwoIsPlural",
                   AppLanguage::french,
                   {},
                   message(MessageKey::windowCount, 2),
                   "2@fr fenêtres"},
        LookupCase{"FrenchNegativeIsPlural",
                   AppLanguage::french,
                   {},
                   message(MessageKey::windowCount, -1),
                   "-1@fr fenêtres"},
        LookupCase{"JapaneseOneIsOther",
                   AppLanguage::japanese,
                   {},
                   message(MessageKey::windowCount, 1),
                   "1@ja 個のウィンドウ"},
        LookupCase{"MissingPluralFormKeepsTemplate",
                   AppLanguage::spanish,
                   {},
                   message(MessageKey::windowCount, 1),
                   "1@es ventanas (plantilla)"},
        LookupCase{"PresentPluralFormReplacesTemplate",
                   AppLanguage::spanish,
                   {},
                   message(MessageKey::windowCount, 3),
                   "3@es ventanas"},
        LookupCase{"TwoArgumentsInOrder",
                   AppLanguage::english,
                   {},
                   message(MessageKey::updateCachedAvailable, "3.1", at(7)),
                   "Version 3.1 (checked date:7@en)"},
        LookupCase{
            "SlotMismatchIsFailureText",
            AppLanguage::english,
            {},
            LocalizedMessage(MessageKey::updateCachedAvailable, {MessageArgument::version("3.1")}),
            "The request failed."},
        LookupCase{"SlotMismatchIsFailureTextOfEffectiveLanguage",
                   AppLanguage::german,
                   {},
                   LocalizedMessage(MessageKey::feedbackTitle, {MessageArgument::publicText("x")}),
                   "Anfrage fehlgeschlagen."},
        LookupCase{"DoubledPercentWithoutArguments",
                   AppLanguage::english,
                   {},
                   message(MessageKey::updateIncompatible),
                   "100%"},
        LookupCase{"DoubledPercentWithArguments",
                   AppLanguage::english,
                   {},
                   message(MessageKey::updateVersionBuild, "1.2", "7"),
                   "1.2 (7) %"},
        LookupCase{"UnresolvedPluralVariableIsFailureText",
                   AppLanguage::english,
                   {},
                   message(MessageKey::updateNoRelease),
                   "The request failed."},
        LookupCase{"MissingEverywhereIsFailureText",
                   AppLanguage::german,
                   {},
                   message(MessageKey::feedbackAction),
                   "Anfrage fehlgeschlagen."},
        LookupCase{"NoTranslatedFailureTextIsTheLiteral",
                   AppLanguage::japanese,
                   {},
                   message(MessageKey::feedbackAction),
                   "Request failed."}),
    [](const auto& info) { return std::string(info.param.name); });

// With the formatter returning an empty string the count falls back to bare digits with no
// grouping, and 12345 still selects the other form.
TEST(LocalizationCatalog, CountsAreWrittenAsPlainDigitsWhenTheFormatterGivesNothing) {
    TemporaryBundle bundle;
    writeLookupBundle(bundle);
    const LocalizationCatalog catalog(bundle.path());
    TaggingFormatting formatting;
    formatting.countsFormatToNothing = true;
    EXPECT_EQ(
        catalog.text(message(MessageKey::windowCount, 12345), AppLanguage::english, {}, formatting),
        "12345 windows");
}

// An empty bundle, no bundle and a missing directory all behave the same: every message comes out
// as the literal. This includes requestFailed itself, a source-text key and a plural count under
// the system language.
TEST(LocalizationCatalog, WithoutTablesEveryMessageIsRequestFailed) {
    TemporaryBundle empty;
    const TaggingFormatting formatting;
    for (const auto& catalog :
         {LocalizationCatalog(empty.path()), LocalizationCatalog(std::nullopt),
          LocalizationCatalog(empty.path() / "absent")}) {
        for (MessageKey key :
             {MessageKey::requestFailed, MessageKey::feedbackTitle, messageKey("关闭")})
            EXPECT_EQ(catalog.text(LocalizedMessage(key), AppLanguage::french, {}, formatting),
                      "Request failed.");
        EXPECT_EQ(
            catalog.text(message(MessageKey::windowCount, 2), AppLanguage::system, {}, formatting),
            "Request failed.");
    }
}

// The string_view overload looks up run-time text by its source: a known text is translated,
// unknown text is returned unchanged, and empty input stays empty.
TEST(LocalizationCatalog, RunTimeSourceTextIsTranslatedOrLeftAsItIs) {
    TemporaryBundle bundle;
    writeLookupBundle(bundle);
    const LocalizationCatalog catalog(bundle.path());
    const TaggingFormatting formatting;
    EXPECT_EQ(catalog.text(std::string_view("关闭"), AppLanguage::german, {}, formatting),
              "Schließen");
    EXPECT_EQ(catalog.text(std::string_view("右下角"), AppLanguage::german, {}, formatting),
              "右下角");
    EXPECT_EQ(catalog.text(std::string_view(""), AppLanguage::german, {}, formatting), "");
}

// resourceBundleURL returns the path given to the constructor, or nullopt when there was none.
TEST(LocalizationCatalog, RecordsWhereItsTablesCameFrom) {
    TemporaryBundle bundle;
    EXPECT_EQ(LocalizationCatalog(bundle.path()).resourceBundleURL(), bundle.path());
    EXPECT_EQ(LocalizationCatalog(std::nullopt).resourceBundleURL(), std::nullopt);
    // Every language has a (here empty) table, so lookups never miss a language.
    const LocalizationCatalog catalog(bundle.path());
    for (AppLanguage language : selectableAppLanguages) {
        EXPECT_TRUE(catalog.strings().contains(rawValue(language)));
        EXPECT_TRUE(catalog.plurals().contains(rawValue(language)));
    }
}

TEST(LocalizationCatalog, FindsTheBundleNextToTheProgramOrInItsInstallation) {
    // Layouts made in the fixture's directory, which it removes afterwards.
    const TemporaryBundle scratch;
    // Each layout uses its own top directory under this shared root, so earlier cases leave
    // nothing a later case could find.
    const auto root = scratch.path().parent_path();
    struct Case {
        const char* layout;
        std::vector<std::string> directories;
        std::vector<std::string> files;
        std::string program;
        std::optional<std::string> found;
    };
    const std::string bundle = "QuilletLocalization.bundle";
    // The search order shown by the cases: a bundle directory beside the program wins over
    // ../share/quillet/<bundle>. A bundle under another prefix's share directory is not found, and
    // regular files bearing the bundle's name are skipped.
    const std::vector<Case> cases = {
        {"build tree", {"build/app/" + bundle}, {}, "build/app/quillet", "build/app/" + bundle},
        {"installed",
         {"usr/share/quillet/" + bundle},
         {},
         "usr/bin/quillet",
         "usr/share/quillet/" + bundle},
        {"both: the program's own directory first",
         {"both/bin/" + bundle, "both/share/quillet/" + bundle},
         {},
         "both/bin/quillet",
         "both/bin/" + bundle},
        {"another installation's data",
         {"other/share/quillet/" + bundle},
         {},
         "elsewhere/bin/quillet",
         std::nullopt},
        {"a file, not a bundle",
         {"plain/share/quillet"},
         {"plain/bin/" + bundle, "plain/share/quillet/" + bundle},
         "plain/bin/quillet",
         std::nullopt},
    };
    for (const auto& c : cases) {
        for (const auto& directory : c.directories)
            std::filesystem::create_directories(root / directory);
        for (const auto& file : c.files) {
            std::filesystem::create_directories((root / file).parent_path());
            // A regular file named like the bundle, which the lookup must not accept.
            std::ofstream(root / file) << "not a directory";
        }
        std::filesystem::create_directories((root / c.program).parent_path());
        // Written so the program path names a real file, as it would for a running program.
        std::ofstream(root / c.program) << "a program";
        const auto found = LocalizationCatalog::bundleForProgram(root / c.program);
        if (c.found)
            EXPECT_EQ(found, (root / *c.found).lexically_normal()) << c.layout;
        else
            EXPECT_EQ(found, std::nullopt) << c.layout;
    }
}

TEST(LocalizationCatalog, FindsLanguageDirectoriesIgnoringCaseButNeverGuesses) {
    TemporaryBundle bundle;
    bundle.write("DE.lproj", "Localizable.strings",
                 stringsPlist({{"about.feedback_title", "Feedback geben"}}));
    bundle.write("zh-hant.LPROJ", "Localizable.strings",
                 stringsPlist({{"about.feedback_title", "意見回饋"}}));
    bundle.write("fr.lproj", "Localizable.strings",
                 stringsPlist({{"about.feedback_title", "Commentaires"}}));
    bundle.write("FR.lproj", "Localizable.strings",
                 stringsPlist({{"about.feedback_title", "Avis"}}));
    bundle.write("ja.lproj.bak", "Localizable.strings",
                 stringsPlist({{"about.feedback_title", "x"}}));
    const LocalizationCatalog catalog(bundle.path());
    EXPECT_EQ(catalog.strings().at("de").at("about.feedback_title"), "Feedback geben");
    EXPECT_EQ(catalog.strings().at("zh-Hant").at("about.feedback_title"), "意見回饋");
    EXPECT_TRUE(catalog.strings().at("fr").empty()) << "two directories match French";
    EXPECT_TRUE(catalog.strings().at("ja").empty());
}

// Raw file contents for a Korean directory, and the tables expected after parsing them.
struct TableFileCase {
    const char* name;
    std::string strings;
    std::string plurals;
    StringsTable expectedStrings;
    PluralsTable expectedPlurals;
};

class TableFiles : public ::testing::TestWithParam<TableFileCase> {};

TEST_P(TableFiles, ReadAsPropertyLists) {
    const auto& c = GetParam();
    TemporaryBundle bundle;
    // An empty string still creates the file, just with no contents.
    bundle.write("ko.lproj", "Localizable.strings", c.strings);
    bundle.write("ko.lproj", "Localizable.stringsdict", c.plurals);
    const LocalizationCatalog catalog(bundle.path());
    EXPECT_EQ(catalog.strings().at("ko"), c.expectedStrings);
    EXPECT_EQ(catalog.plurals().at("ko"), c.expectedPlurals);
}

const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">";

// A strings table is all or nothing: one non-string value or a key without a value empties the
// whole table, as does a non-dictionary root or non-XML input. In the plural table only entries
// whose count is a dictionary are kept, and a form that is not a string becomes nullopt, so a
// keeps only other and d keeps both forms empty.
INSTANTIATE_TEST_SUITE_P(
    Formats, TableFiles,
    ::testing::Values(
        TableFileCase{"EscapesAndSpaces",
                      header + "<dict><key>a</key><string>1 &lt; 2 &amp; 3</string>"
                               "<key>b</key><string> </string><key>c</key><string/></dict></plist>",
                      "", StringsTable{{"a", "1 < 2 & 3"}, {"b", " "}, {"c", ""}}, PluralsTable{}},
        TableFileCase{"RootIsNotADictionary", header + "<array><string>a</string></array></plist>",
                      header + "<string>x</string></plist>", StringsTable{}, PluralsTable{}},
        TableFileCase{"ValueThatIsNotAString",
                      header + "<dict><key>a</key><string>x</string><key>b</key><integer>2</"
                               "integer></dict></plist>",
                      "", StringsTable{}, PluralsTable{}},
        TableFileCase{"NotXml", "\"a\" = \"x\";\n", "{", StringsTable{}, PluralsTable{}},
        TableFileCase{"KeyWithoutValue", header + "<dict><key>a</key></dict></plist>", "",
                      StringsTable{}, PluralsTable{}},
        TableFileCase{
            "PluralEntriesWithoutACountDictionaryAreIgnored", "",
            header +
                "<dict>"
                "<key>a</key><dict><key>count</key><dict><key>other</key><string>%@ 개</string>"
                "<key>one</key><integer>1</integer></dict></dict>"
                "<key>b</key><dict><key>count</key><string>x</string></dict>"
                "<key>c</key><string>y</string>"
                "<key>d</key><dict><key>count</key><dict/></dict>"
                "</dict></plist>",
            StringsTable{},
            PluralsTable{{"a", PluralForms{std::nullopt, "%@ 개"}},
                         {"d", PluralForms{std::nullopt, std::nullopt}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// keys lists what the effective language's file holds, empty values included, so system with de-AT
// gives German's four keys. missingKeys counts empties as missing: German has three non-empty
// templates, so messageKeyCount - 3 keys are missing, in key order.
TEST(LocalizationCatalog, AuditsTheEffectiveLanguagesTables) {
    TemporaryBundle bundle;
    writeLookupBundle(bundle);
    const LocalizationCatalog catalog(bundle.path());

    const std::vector<std::string> austrian = {"de-AT"};
    EXPECT_EQ(catalog.keys(AppLanguage::system, austrian),
              (std::set<std::string>{"error.request_failed", "about.feedback_title",
                                     "update.available", closeKey}));
    EXPECT_EQ(catalog.keys(AppLanguage::french), (std::set<std::string>{"windows.count"}));

    const auto missing = catalog.missingKeys(AppLanguage::german);
    EXPECT_EQ(missing.size(), messageKeyCount - 3) << "three non-empty German templates";
    EXPECT_TRUE(std::ranges::is_sorted(missing));
    EXPECT_NE(std::ranges::find(missing, MessageKey::updateAvailable), missing.end())
        << "empty counts as missing";
    EXPECT_EQ(std::ranges::find(missing, MessageKey::feedbackTitle), missing.end());

    // formatSlots counts %@ slots in the language's template but not %% ("%@ (%@) %%" gives 2,
    // "100%%" gives 0). It is nullopt where the template is absent, including Korean, whose table
    // is empty here.
    EXPECT_EQ(catalog.formatSlots(MessageKey::updateCachedAvailable, AppLanguage::english), 2u);
    EXPECT_EQ(catalog.formatSlots(MessageKey::updateVersionBuild, AppLanguage::english), 2u);
    EXPECT_EQ(catalog.formatSlots(MessageKey::updateIncompatible, AppLanguage::english), 0u);
    EXPECT_EQ(catalog.formatSlots(MessageKey::feedbackAction, AppLanguage::english), std::nullopt);
    EXPECT_EQ(catalog.formatSlots(MessageKey::feedbackTitle, AppLanguage::korean), std::nullopt);
}

} // namespace
} // namespace quillet
