// Shortcuts written as text, the way the command line takes them: names joined by "+",
// any case, for example "super+alt+k", "ctrl+shift+f5" or "ctrl+alt+shift" (modifiers
// alone). Modifier names: ctrl (control), alt (option), shift, super (cmd, command), fn.
// Key names: a-z, 0-9, f1-f20, space, tab, return (enter), backspace, delete, escape
// (esc), left, right, up, down, home, end, pageup, pagedown, and the punctuation keys of a
// US keyboard by their character or name (minus, equal, bracketleft, bracketright,
// backslash, semicolon, apostrophe, comma, period, slash, grave).
#pragma once

#include "core/shortcuts/ShortcutBinding.h"
#include "core/shortcuts/ShortcutCommand.h"

#include <expected>
#include <string>
#include <string_view>

namespace quillet {

struct ShortcutKeyTextError {
    enum class Reason {
        // A name that is neither a modifier nor a key, an empty part, a modifier named
        // twice or more than one key; `part` is the offending part (empty for empty text).
        unknownName,
        // A key with none of ctrl, alt and super (shift alone is not enough).
        needsModifier,
        // fn together with a key.
        functionKeyWithKey,
        // Modifiers alone for a command other than temporary hide.
        modifierOnlyNotAccepted,
    };

    Reason reason = Reason::unknownName;
    std::string part;

    friend bool operator==(const ShortcutKeyTextError&, const ShortcutKeyTextError&) = default;
};

// The binding `text` stands for, as `command` may have it; the same rules as recording
// a shortcut by pressing it, except that modifiers alone may be several. `spaceLabel` is
// the label of the space key in the current language.
std::expected<ShortcutBinding, ShortcutKeyTextError>
parseShortcutKeyText(std::string_view text, ShortcutCommand command, std::string_view spaceLabel);

} // namespace quillet
