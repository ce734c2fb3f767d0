/*
 * Tests the compile-time message keys: raw values that round-trip and are unique, and the order of
 * named, generated and update keys. It also checks the argument kinds each key expects, how they
 * match the slots in its source text, and the typed argument lists that message() builds.
 */
#include "core/localization/MessageKey.h"
#include "core/localization/LocalizedMessage.h"
#include "core/localization/SourceText.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace quillet {
namespace {

using Kinds = std::vector<MessageArgumentKind>;
// Copies the key's argument kinds into a vector so they can be compared with EXPECT_EQ.
Kinds kindsOf(MessageKey key) {
    return {argumentTypes(key).begin(), argumentTypes(key).end()};
}

// Resolved while compiling: a text that is not in the list would not build.
static_assert(rawValue(messageKey("关闭")) == "ui.3fd47edce45b");
// A UTF-8 literal and a plain literal of the same text name the same key.
static_assert(messageKey(u8"关闭") == messageKey("关闭"));

TEST(MessageKey, RawValuesRoundTripAndAreUnique) {
    std::set<std::string_view> seen;
    for (MessageKey key : allMessageKeys) {
        EXPECT_EQ(messageKeyFromRawValue(rawValue(key)), key) << rawValue(key);
        EXPECT_TRUE(seen.insert(rawValue(key)).second) << rawValue(key);
    }
    // Lookup is exact: upper-case hex, a trailing space, an empty string, a bare prefix or a
    // missing prefix all fail.
    for (std::string_view unknown :
         {"", "ui.", "ui.3FD47EDCE45B", "error.request_failed ", "m3fd47edce45b"})
        EXPECT_EQ(messageKeyFromRawValue(unknown), std::nullopt) << unknown;
}

TEST(MessageKey, CasesComeNamedFirstThenGeneratedThenUpdates) {
    // Eight named keys at the front and ten update keys at the back need 18; at least 19 leaves
    // one or more generated keys in the range the loop checks.
    ASSERT_GE(messageKeyCount, 19u);
    EXPECT_EQ(allMessageKeys.front(), MessageKey::requestFailed);
    EXPECT_EQ(rawValue(allMessageKeys[7]), "update.last_checked");
    EXPECT_EQ(allMessageKeys[messageKeyCount - 10], MessageKey::updateAvailable);
    EXPECT_EQ(allMessageKeys.back(), MessageKey::updateMetadataMissing);
    for (std::size_t i = 8; i < messageKeyCount - 10; ++i) {
        const auto raw = rawValue(allMessageKeys[i]);
        EXPECT_NE(origin(allMessageKeys[i]), MessageOrigin::named) << raw;
        // Fifteen characters: the "ui." prefix and twelve lowercase hex digits.
        ASSERT_EQ(raw.size(), 15u) << raw;
        EXPECT_TRUE(raw.starts_with("ui.")) << raw;
        EXPECT_EQ(raw.find_first_not_of("0123456789abcdef", 3), std::string_view::npos) << raw;
    }
}

TEST(MessageKey, ArgumentTypesOfNamedAndGeneratedKeys) {
    EXPECT_EQ(kindsOf(MessageKey::requestFailed), Kinds{});
    EXPECT_EQ(kindsOf(MessageKey::windowCount), Kinds{MessageArgumentKind::count});
    EXPECT_EQ(kindsOf(MessageKey::lastChecked), Kinds{MessageArgumentKind::date});
    EXPECT_EQ(kindsOf(MessageKey::updateCachedAvailable),
              (Kinds{MessageArgumentKind::version, MessageArgumentKind::date}));
    EXPECT_EQ(kindsOf(MessageKey::updateVersionBuild),
              (Kinds{MessageArgumentKind::version, MessageArgumentKind::publicText}));
    EXPECT_EQ(kindsOf(messageKey("关闭")), Kinds{});
    EXPECT_EQ(kindsOf(messageKey("捕获停止：%@")), Kinds{MessageArgumentKind::publicText});
    // For every key not of named origin, the number of argument kinds equals the number of slots
    // in its source text.
    for (MessageKey key : allMessageKeys) {
        if (origin(key) != MessageOrigin::named) {
            EXPECT_EQ(argumentTypes(key).size(), MessageTemplate::slotCount(sourceText(key)))
                << rawValue(key);
        }
    }
    EXPECT_EQ(name(MessageArgumentKind::publicText), "publicText");
}

TEST(MessageKey, SourceTextKeysCoverEveryGeneratedKey) {
    // Every generated key's source text maps back to that key, the map holds nothing else, and
    // lookups match whole texts only.
    const auto& keys = SourceText::keys();
    std::size_t generated = 0;
    for (MessageKey key : allMessageKeys) {
        if (origin(key) == MessageOrigin::named) {
            EXPECT_TRUE(sourceText(key).empty());
            continue;
        }
        ++generated;
        ASSERT_TRUE(keys.contains(std::string(sourceText(key)))) << rawValue(key);
        EXPECT_EQ(keys.at(std::string(sourceText(key))), key);
    }
    EXPECT_EQ(keys.size(), generated);
    EXPECT_EQ(keys.at("右"), messageKey("右"));
    EXPECT_FALSE(keys.contains("右下"));
}

TEST(LocalizedMessage, MessageBuildsTypedArgumentsInOrder) {
    using namespace std::chrono;
    // Whole hours, so the cast to seconds below loses nothing and the date argument still equals
    // checked.
    const MessageTime checked = sys_days{2024y / 3 / 5} + 14h;
    const std::string reason = "窗口已关闭";

    EXPECT_EQ(message("关闭"), LocalizedMessage(messageKey("关闭")));
    // The argument kind follows the key's declared kinds rather than the C++ type: a text string
    // becomes a version or a publicText, and size_t becomes a count.
    EXPECT_EQ(message(u8"捕获停止：%@", reason),
              LocalizedMessage(messageKey("捕获停止：%@"), {MessageArgument::publicText(reason)}));
    EXPECT_EQ(message(MessageKey::windowCount, std::size_t{3}),
              LocalizedMessage(MessageKey::windowCount, {MessageArgument::count(3)}));
    EXPECT_EQ(message(MessageKey::updateCachedAvailable, "2.1", time_point_cast<seconds>(checked)),
              LocalizedMessage(MessageKey::updateCachedAvailable,
                               {MessageArgument::version("2.1"), MessageArgument::date(checked)}));
    EXPECT_EQ(
        message(MessageKey::updateVersionBuild, std::string_view("2.1"), reason),
        LocalizedMessage(MessageKey::updateVersionBuild,
                         {MessageArgument::version("2.1"), MessageArgument::publicText(reason)}));
}

TEST(LocalizedMessage, ArgumentsCompareByKindAndPayload) {
    // Arguments differ when either kind or payload differs, and a message differs from the same
    // key without arguments.
    EXPECT_NE(MessageArgument::version("1"), MessageArgument::publicText("1"));
    EXPECT_NE(MessageArgument::count(1), MessageArgument::count(2));
    EXPECT_EQ(MessageArgument::count(1), MessageArgument::count(1));
    EXPECT_NE(LocalizedMessage(MessageKey::windowCount, {MessageArgument::count(1)}),
              LocalizedMessage(MessageKey::windowCount));
}

} // namespace
} // namespace quillet
