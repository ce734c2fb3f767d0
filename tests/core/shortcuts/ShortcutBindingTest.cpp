/*
 * Checks ShortcutBinding and the command catalogue. It checks how a binding is shown as keycaps,
 * and how it is encoded to, and strictly decoded from, the JSON document stored as bytes. It also
 * checks that ShortcutCommand's order, raw names, default bindings and actions match what is
 * stored. Decoding accepts only documents with the exact field types and ranges, so a malformed
 * stored value decodes to nothing and never to a partial binding.
 */
#include "core/shortcuts/ShortcutBinding.h"
#include "core/shortcuts/KeyModifiers.h"
#include "core/shortcuts/ShortcutCommand.h"
#include "tests/core/shortcuts/StoredBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

using Caps = std::vector<std::string>;

using test::bytes;

// Turns the encoded bytes into a string so the exact JSON text can be compared.
std::string text(const PreferenceData& data) {
    return std::string(data.begin(), data.end());
}

// These are the four modifier flags other than fn; together with modifier::function they are the
// five that keycaps shows.
constexpr std::uint64_t allFour =
    modifier::control | modifier::option | modifier::shift | modifier::command;

// Caps always run Ctrl, Alt, Shift, Super, fn, then the key label. Without a key code the label is
// dropped in favour of the modifier caps, unless no modifier is set, in which case the label
// stands alone.
TEST(ShortcutBindingTest, KeycapsListModifiersInFixedOrderThenTheKey) {
    struct Case {
        ShortcutBinding binding;
        Caps caps;
    } cases[] = {
        {{40, allFour, "K"}, {"Ctrl", "Alt", "Shift", "Super", "K"}},
        {{35, modifier::command | modifier::option, "P"}, {"Alt", "Super", "P"}},
        {{3, modifier::function | modifier::command, "F"}, {"Super", "fn", "F"}},
        {{49, modifier::control, "空格"}, {"Ctrl", "空格"}},
        // Modifiers alone read as their caps, whatever the label says.
        {{std::nullopt, modifier::function, "fn"}, {"fn"}},
        {{std::nullopt, modifier::option, "⌥"}, {"Alt"}},
        {{std::nullopt, modifier::control | modifier::option | modifier::shift, "Ctrl"},
         {"Ctrl", "Alt", "Shift"}},
        {{std::nullopt, 0, "?"}, {"?"}},
        // Bits outside the five (caps lock) show nothing.
        {{4, modifier::control | 0x10000, "H"}, {"Ctrl", "H"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.binding.keycaps(), c.caps) << c.binding.keyLabel;
}

TEST(ShortcutBindingTest, EncodesTheStoredDocument) {
    const auto keyed = encodeShortcutBinding(defaultBinding(ShortcutCommand::pinFrontmost));
    ASSERT_TRUE(keyed);
    // Fields are written in the order keyCode, modifiersRaw, keyLabel; a binding without a key
    // code leaves keyCode out instead of writing null.
    EXPECT_EQ(text(*keyed), R"({"keyCode":35,"modifiersRaw":1572864,"keyLabel":"P"})");
    const auto alone = encodeShortcutBinding(defaultBinding(ShortcutCommand::temporaryHide));
    ASSERT_TRUE(alone);
    EXPECT_EQ(text(*alone), R"({"modifiersRaw":8388608,"keyLabel":"fn"})");

    const ShortcutBinding space{49, modifier::control | modifier::command, "空格"};
    // A non-ASCII label survives encoding and decoding unchanged.
    EXPECT_EQ(decodeShortcutBinding(*encodeShortcutBinding(space)), space);
    EXPECT_FALSE(encodeShortcutBinding({4, modifier::control, "\xff\xfe"}))
        << "a label that is not UTF-8 cannot be stored";
}

// Key order and extra fields are ignored, and a null or missing keyCode means no key. keyCode must
// be an integer in 0..65535, modifiersRaw a non-negative integer, and keyLabel a string, which may
// be empty.
TEST(ShortcutBindingTest, DecodesOnlyWellFormedDocuments) {
    struct Case {
        const char* document;
        std::optional<ShortcutBinding> binding;
    } cases[] = {
        {R"({"keyCode":35,"modifiersRaw":1572864,"keyLabel":"P"})", {{35, 0x180000, "P"}}},
        {R"({"keyLabel":"P","modifiersRaw":1572864,"keyCode":35,"extra":[1]})",
         {{35, 0x180000, "P"}}},
        {R"({"modifiersRaw":8388608,"keyLabel":"fn"})", {{std::nullopt, 0x800000, "fn"}}},
        {R"({"keyCode":null,"modifiersRaw":262144,"keyLabel":"Ctrl"})",
         {{std::nullopt, 0x40000, "Ctrl"}}},
        {R"({"keyCode":65535,"modifiersRaw":0,"keyLabel":""})", {{65535, 0, ""}}},
        {"not json", std::nullopt},
        {"", std::nullopt},
        {R"([35,1572864,"P"])", std::nullopt},
        {R"({"keyCode":35,"modifiersRaw":1572864,"keyLabel":"P")", std::nullopt},
        {R"({"keyCode":65536,"modifiersRaw":1572864,"keyLabel":"P"})", std::nullopt},
        {R"({"keyCode":-1,"modifiersRaw":1572864,"keyLabel":"P"})", std::nullopt},
        {R"({"keyCode":35.5,"modifiersRaw":1572864,"keyLabel":"P"})", std::nullopt},
        {R"({"keyCode":"35","modifiersRaw":1572864,"keyLabel":"P"})", std::nullopt},
        {R"({"keyCode":35,"modifiersRaw":-1,"keyLabel":"P"})", std::nullopt},
        {R"({"keyCode":35,"modifiersRaw":"1572864","keyLabel":"P"})", std::nullopt},
        {R"({"keyCode":35,"keyLabel":"P"})", std::nullopt},
        {R"({"keyCode":35,"modifiersRaw":1572864,"keyLabel":7})", std::nullopt},
        {R"({"keyCode":35,"modifiersRaw":1572864})", std::nullopt},
        // Modifiers alone without any modifier would always count as held.
        {R"({"modifiersRaw":0,"keyLabel":"x"})", std::nullopt},
        {R"({"modifiersRaw":65536,"keyLabel":"x"})", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeShortcutBinding(bytes(c.document)), c.binding) << c.document;
}

TEST(ShortcutCommandTest, RawValuesAndDefaultsAreTheStoredOnes) {
    // There are nine commands; each one's index must equal its position in allShortcutCommands,
    // and its raw value must map back to it.
    ASSERT_EQ(allShortcutCommands.size(), 9u);
    for (std::size_t i = 0; i < allShortcutCommands.size(); ++i) {
        const ShortcutCommand command = allShortcutCommands[i];
        EXPECT_EQ(indexOf(command), i);
        EXPECT_EQ(shortcutCommandFromRawValue(rawValue(command)), command);
    }
    EXPECT_EQ(rawValue(ShortcutCommand::cyclePlacement), "cyclePlacement");
    // Looking up a command by raw value is case-sensitive.
    EXPECT_FALSE(shortcutCommandFromRawValue("PinFrontmost"));

    EXPECT_EQ(defaultBinding(ShortcutCommand::temporaryHide),
              (ShortcutBinding{std::nullopt, 0x800000, "fn"}));
    EXPECT_EQ(defaultBinding(ShortcutCommand::cyclePlacement), (ShortcutBinding{2, 0x1c0000, "D"}));
    // These seven commands, together with temporaryHide and cyclePlacement above, cover all nine.
    // They share one modifier set and differ only in key code.
    const std::pair<ShortcutCommand, std::uint16_t> keyCodes[] = {
        {ShortcutCommand::pinFrontmost, 35}, {ShortcutCommand::pinRegion, 3},
        {ShortcutCommand::togglePanels, 11}, {ShortcutCommand::toggleCapture, 46},
        {ShortcutCommand::closePanels, 13},  {ShortcutCommand::arrangePanels, 17},
        {ShortcutCommand::locateCursor, 15},
    };
    for (const auto& [command, keyCode] : keyCodes) {
        EXPECT_EQ(defaultBinding(command).keyCode, keyCode) << rawValue(command);
        EXPECT_EQ(defaultBinding(command).modifiersRaw, 0x180000u) << rawValue(command);
    }
    // The flag passed to actionFor for temporaryHide is carried into the resulting action.
    EXPECT_EQ(actionFor(ShortcutCommand::temporaryHide, false),
              GlobalShortcutAction::temporaryHide(false));
    EXPECT_EQ(actionFor(ShortcutCommand::locateCursor), GlobalShortcutAction::locateCursor());
}

} // namespace
} // namespace quillet
