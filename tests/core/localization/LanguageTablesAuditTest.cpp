// Checks the language tables that ship with the program against the message list:
// complete in every language, slots matching each key's arguments, source keys that
// are the digests of their texts.
#include "core/localization/LocalizationCatalog.h"
#include "core/localization/SourceText.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <string>

namespace quillet {
namespace {

// Built once, on first use, from the bundle in QUILLET_RESOURCES_DIR, and shared by every test in
// this file.
const LocalizationCatalog& shippedCatalog() {
    static const LocalizationCatalog catalog(std::filesystem::path(QUILLET_RESOURCES_DIR) /
                                             "QuilletLocalization.bundle");
    return catalog;
}

// Hex of the first six SHA-256 bytes as twelve lowercase digits, e.g. bytes 0x0a 0xff give "0aff".
// Each three-char buffer holds two digits plus snprintf's terminating null.
std::string sha256Prefix(std::string_view text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EXPECT_EQ(EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr),
              1);
    std::string hex;
    for (unsigned int i = 0; i < 6 && i < length; ++i) {
        std::array<char, 3> pair{};
        std::snprintf(pair.data(), pair.size(), "%02x", digest[i]);
        hex += pair.data();
    }
    return hex;
}

class ShippedTable : public ::testing::TestWithParam<AppLanguage> {};

TEST_P(ShippedTable, HasEveryKey) {
    const auto missing = shippedCatalog().missingKeys(GetParam());
    std::string list;
    for (MessageKey key : missing)
        list += std::string(rawValue(key)) + " ";
    EXPECT_TRUE(missing.empty()) << missing.size() << " missing: " << list;
}

// formatSlots gives nothing for a key the language lacks, so only templates that are present get
// counted. Each plural form must also carry one slot per argument and no plural variable of its
// own.
TEST_P(ShippedTable, TemplatesHaveOneSlotPerArgument) {
    const std::string language(rawValue(GetParam()));
    // at throws if the catalog has no plural table for the language, which fails the test instead
    // of skipping the language.
    const auto& plurals = shippedCatalog().plurals().at(language);
    for (MessageKey key : allMessageKeys) {
        const std::size_t expected = argumentTypes(key).size();
        if (auto found = shippedCatalog().formatSlots(key, GetParam())) {
            EXPECT_EQ(*found, expected) << language << " " << rawValue(key);
        }
        if (auto plural = plurals.find(rawValue(key)); plural != plurals.end()) {
            for (const auto& form : {plural->second.one, plural->second.other}) {
                if (!form)
                    continue;
                EXPECT_EQ(MessageTemplate::slotCount(*form), expected)
                    << language << " plural " << rawValue(key);
                EXPECT_FALSE(MessageTemplate::hasPluralVariable(*form))
                    << language << " " << rawValue(key);
            }
        }
    }
}

TEST_P(ShippedTable, HasOnlyKnownKeys) {
    for (const std::string& key : shippedCatalog().keys(GetParam()))
        EXPECT_TRUE(messageKeyFromRawValue(key).has_value()) << rawValue(GetParam()) << " " << key;
}

// Test names allow only letters, digits and underscores, so hyphens are dropped: "zh-Hans" becomes
// "zhHans".
INSTANTIATE_TEST_SUITE_P(Languages, ShippedTable, ::testing::ValuesIn(selectableAppLanguages),
                         [](const auto& info) {
                             std::string name(rawValue(info.param));
                             std::erase(name, '-');
                             return name;
                         });

TEST(ShippedTables, PluralCountHasBothFormsInEveryLanguage) {
    for (AppLanguage language : selectableAppLanguages) {
        const auto& plurals = shippedCatalog().plurals().at(std::string(rawValue(language)));
        auto it = plurals.find(rawValue(MessageKey::windowCount));
        // ASSERT stops this test at the first language lacking the entry, since the next line
        // dereferences the iterator.
        ASSERT_NE(it, plurals.end()) << rawValue(language);
        EXPECT_TRUE(it->second.one && it->second.other) << rawValue(language);
    }
}

// substr(3) drops the three-character prefix, leaving the twelve hex digits that sha256Prefix
// produces from the key's source text.
TEST(ShippedTables, SourceKeysAreDigestsOfTheirTexts) {
    for (MessageKey key : allMessageKeys) {
        if (origin(key) == MessageOrigin::source) {
            EXPECT_EQ(rawValue(key).substr(3), sha256Prefix(sourceText(key))) << sourceText(key);
        }
    }
}

// Every key not of named origin must appear in the Simplified Chinese table with its source text
// unchanged, so there the source texts serve as the translations.
TEST(ShippedTables, SimplifiedChineseHoldsExactlyTheSourceTexts) {
    const auto& strings = shippedCatalog().strings().at("zh-Hans");
    for (MessageKey key : allMessageKeys) {
        if (origin(key) == MessageOrigin::named)
            continue;
        auto it = strings.find(rawValue(key));
        ASSERT_NE(it, strings.end()) << sourceText(key);
        EXPECT_EQ(it->second, sourceText(key)) << rawValue(key);
    }
}

} // namespace
} // namespace quillet
