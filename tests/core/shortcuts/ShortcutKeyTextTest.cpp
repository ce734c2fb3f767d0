/*
 * Checks parseShortcutKeyText, which reads typed text such as "super+alt+k" for a given command.
 * It returns either a ShortcutBinding or an error that holds a reason and the offending token.
 * Tokens are split on '+' and trimmed, and each modifier and key may be written under any of its
 * names, in any case and in any order. The first test covers text that is accepted. The second
 * covers text refused for the same reasons as a recorded shortcut, including modifier-only text
 * that only some commands accept.
 */
#include "core/shortcuts/ShortcutKeyText.h"
#include "core/shortcuts/KeyModifiers.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using C = ShortcutCommand;
using Reason = ShortcutKeyTextError::Reason;

TEST(ShortcutKeyTextTest, ReadsKeysAndModifiers) {
    struct Case {
        const char* text;
        C command;
        ShortcutBinding binding;
    } cases[] = {
        {"super+alt+k", C::pinFrontmost, {40, modifier::command | modifier::option, "K"}},
        {" Ctrl + Shift + F5 ", C::closePanels, {96, modifier::control | modifier::shift, "F5"}},
        {"cmd+option+control+p",
         C::pinFrontmost,
         {35, modifier::command | modifier::option | modifier::control, "P"}},
        {"alt+space", C::locateCursor, {49, modifier::option, "Leertaste"}},
        {"super+,", C::arrangePanels, {43, modifier::command, ","}},
        {"super+slash", C::arrangePanels, {44, modifier::command, "/"}},
        {"ctrl+left", C::cyclePlacement, {123, modifier::control, "←"}},
        {"ctrl+0", C::cyclePlacement, {29, modifier::control, "0"}},
        {"ctrl+alt+shift",
         C::temporaryHide,
         {std::nullopt, modifier::control | modifier::option | modifier::shift, "Ctrl"}},
        {"fn", C::temporaryHide, {std::nullopt, modifier::function, "fn"}},
        {"shift", C::temporaryHide, {std::nullopt, modifier::shift, "Shift"}},
        // Any case and order, and the other names of the modifiers and keys.
        {"K+ALT+Super", C::pinFrontmost, {40, modifier::command | modifier::option, "K"}},
        {"Shift+Alt+Ctrl",
         C::temporaryHide,
         {std::nullopt, modifier::control | modifier::option | modifier::shift, "Ctrl"}},
        {"control+option+esc", C::pinRegion, {53, modifier::control | modifier::option, "Esc"}},
        {"command+enter", C::pinRegion, {36, modifier::command, "↩"}},
        {"super+minus", C::pinRegion, {27, modifier::command, "-"}},
        {"super+-", C::pinRegion, {27, modifier::command, "-"}},
        {"alt+F20", C::pinRegion, {90, modifier::option, "F20"}},
        {"alt+pagedown", C::pinRegion, {121, modifier::option, "PgDn"}},
    };
    for (const auto& c : cases) {
        // The third argument becomes the label of the space key, as the "alt+space" case shows.
        const auto parsed = parseShortcutKeyText(c.text, c.command, "Leertaste");
        ASSERT_TRUE(parsed) << c.text;
        // A modifier-only binding takes the first of its modifiers in cap order as its label, so
        // "Shift+Alt+Ctrl" is labelled "Ctrl".
        EXPECT_EQ(*parsed, c.binding) << c.text;
    }
}

TEST(ShortcutKeyTextTest, RefusesWhatRecordingWouldRefuse) {
    struct Case {
        const char* text;
        C command;
        ShortcutKeyTextError error;
    } cases[] = {
        {"", C::pinFrontmost, {Reason::unknownName, ""}},
        {"super+alt+", C::pinFrontmost, {Reason::unknownName, ""}},
        {"super+hyper+k", C::pinFrontmost, {Reason::unknownName, "hyper"}},
        {"super+k+j", C::pinFrontmost, {Reason::unknownName, "j"}},
        {"alt+Alt+k", C::pinFrontmost, {Reason::unknownName, "Alt"}},
        {"super+alt+plus", C::pinFrontmost, {Reason::unknownName, "plus"}},
        {"shift+k", C::pinFrontmost, {Reason::needsModifier, ""}},
        {"k", C::pinFrontmost, {Reason::needsModifier, ""}},
        {"fn+super+k", C::pinFrontmost, {Reason::functionKeyWithKey, ""}},
        {"ctrl+alt", C::closePanels, {Reason::modifierOnlyNotAccepted, ""}},
        {"ctrl+control+k", C::pinFrontmost, {Reason::unknownName, "control"}},
        {"super+k+k", C::pinFrontmost, {Reason::unknownName, "k"}},
        {"super+f21", C::pinFrontmost, {Reason::unknownName, "f21"}},
        {"   ", C::temporaryHide, {Reason::unknownName, ""}},
        {"fn+k", C::temporaryHide, {Reason::functionKeyWithKey, ""}},
    };
    for (const auto& c : cases) {
        // A repeated modifier, even under another name as in "ctrl+control", a second key, or an
        // empty token is refused as unknownName, quoting that token in its typed case. A key needs
        // a modifier other than shift alone, fn cannot be combined with a key, function keys stop
        // at F20, and closePanels refuses modifier-only text that temporaryHide accepts.
        const auto parsed = parseShortcutKeyText(c.text, c.command, "Space");
        ASSERT_FALSE(parsed) << c.text;
        EXPECT_EQ(parsed.error(), c.error) << c.text;
    }
}

} // namespace
} // namespace quillet
