// The recorder's rules over an in-memory preferences domain: what each key press while
// recording stores, refuses or ignores.
#include "core/shortcuts/ShortcutRecorderSession.h"

#include "core/shortcuts/ShortcutPreferences.h"
#include "tests/core/preferences/PreferenceTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillet {
namespace {

using C = ShortcutCommand;
using O = RecordingOutcome;
constexpr ModifierFlags ctrlKey = modifier::control;
constexpr ModifierFlags altKey = modifier::option;
constexpr ModifierFlags shiftKey = modifier::shift;
constexpr ModifierFlags superKey = modifier::command;
constexpr ModifierFlags fnKey = modifier::function;

class ShortcutRecorderSessionTest : public PreferenceDomainTest {
protected:
    NotificationCenter center;
};

TEST_F(ShortcutRecorderSessionTest, KeyPressesStoreRefuseOrIgnoreByTheRules) {
    const MessageKey duplicate = message("与其他快捷键重复").key;
    const MessageKey needsCombination = message("需要组合键").key;
    const MessageKey functionKey = message("fn 请单独录入，组合键不支持 fn").key;
    struct Case {
        const char* name;
        C command;
        const char* key;
        ModifierFlags modifiers;
        bool autoRepeat;
        O outcome;
        // The refusal's message, for a refusal.
        std::optional<MessageKey> shown;
        // The binding in effect afterwards.
        std::optional<ShortcutBinding> binding;
    };
    const std::vector<Case> cases = {
        {"super+alt+k is stored",
         C::pinRegion,
         "k",
         superKey | altKey,
         false,
         O::stored,
         {},
         ShortcutBinding{40, superKey | altKey, "K"}},
        {"ctrl+super+space takes the language's word",
         C::locateCursor,
         "space",
         ctrlKey | superKey,
         false,
         O::stored,
         {},
         ShortcutBinding{49, ctrlKey | superKey, "Leertaste"}},
        {"another command's keys", C::pinRegion, "p", altKey | superKey, false, O::refused,
         duplicate, defaultBinding(C::pinRegion)},
        {"shift alone is not enough", C::pinRegion, "k", shiftKey, false, O::refused,
         needsCombination, defaultBinding(C::pinRegion)},
        {"no modifier", C::pinRegion, "k", 0, false, O::refused, needsCombination,
         defaultBinding(C::pinRegion)},
        {"fn with a key", C::pinRegion, "k", fnKey | superKey, false, O::refused, functionKey,
         defaultBinding(C::pinRegion)},
        {"escape ends it unchanged",
         C::pinRegion,
         "escape",
         0,
         false,
         O::cancelled,
         {},
         defaultBinding(C::pinRegion)},
        {"escape with modifiers ends it too",
         C::pinRegion,
         "escape",
         superKey,
         false,
         O::cancelled,
         {},
         defaultBinding(C::pinRegion)},
        {"auto-repeat",
         C::pinRegion,
         "k",
         superKey | altKey,
         true,
         O::ignored,
         {},
         defaultBinding(C::pinRegion)},
        {"a key without a name",
         C::pinRegion,
         "",
         superKey | altKey,
         false,
         O::ignored,
         {},
         defaultBinding(C::pinRegion)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppPreferencesDomain::install(std::make_shared<MemoryPreferenceStore>());
        ShortcutRecorderSession session(c.command, center);
        const RecordingStep step =
            session.keyPressed(c.key, c.modifiers, c.autoRepeat, "Leertaste");
        EXPECT_EQ(step.outcome, c.outcome);
        EXPECT_EQ(step.message ? std::optional(step.message->key) : std::nullopt, c.shown);
        EXPECT_EQ(ShortcutPreferences::binding(c.command), c.binding);
    }
}

TEST_F(ShortcutRecorderSessionTest, ModifiersAloneBindOnlyTemporaryHideAndOnlyOne) {
    struct Case {
        const char* name;
        C command;
        std::vector<ModifierFlags> heldInTurn;
        O last;
        std::optional<ShortcutBinding> binding;
    } cases[] = {
        {"alt pressed and released",
         C::temporaryHide,
         {altKey, 0},
         {O::stored},
         ShortcutBinding{std::nullopt, altKey, "Alt"}},
        {"alt, then shift, shift let go first: alt",
         C::temporaryHide,
         {altKey, altKey | shiftKey, altKey, 0},
         {O::stored},
         ShortcutBinding{std::nullopt, altKey, "Alt"}},
        {"two held until the end",
         C::temporaryHide,
         {altKey, altKey | shiftKey, 0},
         {O::ignored},
         defaultBinding(C::temporaryHide)},
        {"another command",
         C::closePanels,
         {altKey, 0},
         O::ignored,
         defaultBinding(C::closePanels)},
        {"a release with nothing held before",
         C::temporaryHide,
         {0},
         {O::ignored},
         defaultBinding(C::temporaryHide)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppPreferencesDomain::install(std::make_shared<MemoryPreferenceStore>());
        ShortcutRecorderSession session(c.command, center);
        O last = O::ignored;
        for (ModifierFlags held : c.heldInTurn)
            last = session.modifiersChanged(held).outcome;
        EXPECT_EQ(last, c.last);
        EXPECT_EQ(ShortcutPreferences::binding(c.command), c.binding);
    }
}

TEST_F(ShortcutRecorderSessionTest, ModifiersThatWentWithAKeyBindNothingWhenLetGo) {
    ShortcutRecorderSession session(C::temporaryHide, center);
    (void)session.modifiersChanged(shiftKey);
    EXPECT_EQ(session.keyPressed("k", shiftKey, false, "Space").outcome, O::refused);
    EXPECT_EQ(session.modifiersChanged(0).outcome, O::ignored);
    EXPECT_EQ(ShortcutPreferences::binding(C::temporaryHide), defaultBinding(C::temporaryHide));
    // Pressed afresh, alone, it counts.
    (void)session.modifiersChanged(shiftKey);
    EXPECT_EQ(session.modifiersChanged(0).outcome, O::stored);
}

TEST_F(ShortcutRecorderSessionTest, AModifierAnotherCommandHasAloneIsRefused) {
    // Only temporary hide takes modifiers alone, so the clash is with a hand-made binding.
    ASSERT_TRUE(ShortcutPreferences::assign(ShortcutBinding{std::nullopt, altKey, "Alt"},
                                            C::temporaryHide, center));
    ShortcutRecorderSession again(C::temporaryHide, center);
    (void)again.modifiersChanged(altKey);
    EXPECT_EQ(again.modifiersChanged(0).outcome, O::stored) << "its own keys are no clash";

    ShortcutRecorderSession other(C::pinRegion, center);
    EXPECT_EQ(other.keyPressed("k", altKey | superKey, false, "Space").outcome, O::stored);
    ShortcutRecorderSession clash(C::pinFrontmost, center);
    const RecordingStep refused = clash.keyPressed("k", altKey | superKey, false, "Space");
    EXPECT_EQ(refused.outcome, O::refused);
    ASSERT_TRUE(refused.message);
    EXPECT_EQ(*refused.message, message("与其他快捷键重复"));
    // The refusal leaves the session ready for another combination.
    EXPECT_EQ(clash.keyPressed("j", altKey | superKey, false, "Space").outcome, O::stored);
}

} // namespace
} // namespace quillet
