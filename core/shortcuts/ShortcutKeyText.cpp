/*
 * Parses text like "ctrl+shift+f5" into a binding. It splits the text at each "+", trims and
 * lowercases every part, and looks each part up first among modifier names, then among key names.
 * Modifier bits are OR-ed together, and at most one key is taken. After the loop, the command and
 * whether a key was named decide which rules apply and how the label is made. Lookups are linear
 * scans over constant tables, so each alias is just another row.
 */
#include "core/shortcuts/ShortcutKeyText.h"

#include "core/shortcuts/KeyModifiers.h"

#include <algorithm>
#include <array>
#include <optional>

namespace quillet {

namespace {

struct NamedModifier {
    std::string_view name;
    ModifierFlags bit;
};

// Several names map to one bit, so "ctrl+control" counts as a repeated modifier and is refused.
constexpr NamedModifier modifierNames[] = {
    {"ctrl", modifier::control},  {"control", modifier::control}, {"alt", modifier::option},
    {"option", modifier::option}, {"shift", modifier::shift},     {"super", modifier::command},
    {"cmd", modifier::command},   {"command", modifier::command}, {"fn", modifier::function},
};

struct NamedKey {
    std::string_view name;
    KeyCode keyCode;
    // Empty: the name in upper case is the label.
    std::string_view label;
};

// Virtual key codes of the stored format (positions on a US keyboard).
constexpr NamedKey keyNames[] = {
    {"a", 0, ""},
    {"s", 1, ""},
    {"d", 2, ""},
    {"f", 3, ""},
    {"h", 4, ""},
    {"g", 5, ""},
    {"z", 6, ""},
    {"x", 7, ""},
    {"c", 8, ""},
    {"v", 9, ""},
    {"b", 11, ""},
    {"q", 12, ""},
    {"w", 13, ""},
    {"e", 14, ""},
    {"r", 15, ""},
    {"y", 16, ""},
    {"t", 17, ""},
    {"1", 18, ""},
    {"2", 19, ""},
    {"3", 20, ""},
    {"4", 21, ""},
    {"6", 22, ""},
    {"5", 23, ""},
    {"=", 24, "="},
    {"equal", 24, "="},
    {"9", 25, ""},
    {"7", 26, ""},
    {"-", 27, "-"},
    {"minus", 27, "-"},
    {"8", 28, ""},
    {"0", 29, ""},
    {"]", 30, "]"},
    {"bracketright", 30, "]"},
    {"o", 31, ""},
    {"u", 32, ""},
    {"[", 33, "["},
    {"bracketleft", 33, "["},
    {"i", 34, ""},
    {"p", 35, ""},
    {"return", 36, "↩"},
    {"enter", 36, "↩"},
    {"l", 37, ""},
    {"j", 38, ""},
    {"'", 39, "'"},
    {"apostrophe", 39, "'"},
    {"k", 40, ""},
    {";", 41, ";"},
    {"semicolon", 41, ";"},
    {"\\", 42, "\\"},
    {"backslash", 42, "\\"},
    {",", 43, ","},
    {"comma", 43, ","},
    {"/", 44, "/"},
    {"slash", 44, "/"},
    {"n", 45, ""},
    {"m", 46, ""},
    {".", 47, "."},
    {"period", 47, "."},
    {"tab", 48, "Tab"},
    {"space", 49, ""},
    {"`", 50, "`"},
    {"grave", 50, "`"},
    {"backspace", 51, "⌫"},
    {"escape", keycode::escape, "Esc"},
    {"esc", keycode::escape, "Esc"},
    {"f17", 64, ""},
    {"f18", 79, ""},
    {"f19", 80, ""},
    {"f20", 90, ""},
    {"f5", 96, ""},
    {"f6", 97, ""},
    {"f7", 98, ""},
    {"f3", 99, ""},
    {"f8", 100, ""},
    {"f9", 101, ""},
    {"f11", 103, ""},
    {"f13", 105, ""},
    {"f16", 106, ""},
    {"f14", 107, ""},
    {"f10", 109, ""},
    {"f12", 111, ""},
    {"f15", 113, ""},
    {"home", 115, "Home"},
    {"pageup", 116, "PgUp"},
    {"delete", 117, "Del"},
    {"f4", 118, ""},
    {"end", 119, "End"},
    {"f2", 120, ""},
    {"pagedown", 121, "PgDn"},
    {"f1", 122, ""},
    {"left", 123, "←"},
    {"right", 124, "→"},
    {"down", 125, "↓"},
    {"up", 126, "↑"},
};

// Must match the "space" row above; that key's label comes from the caller's language rather than
// from the table.
constexpr KeyCode spaceKeyCode = 49;

// Only ASCII letters change; every other byte, including UTF-8 ones, stays as it is, so names
// compare byte for byte.
std::string lowered(std::string_view text) {
    std::string result(text);
    std::ranges::transform(result, result.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return result;
}

std::string uppered(std::string_view text) {
    std::string result(text);
    std::ranges::transform(result, result.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return result;
}

// Strips spaces and tabs at both ends; all-blank text gives an empty view, which no table name
// matches.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::unexpected<ShortcutKeyTextError> refuse(ShortcutKeyTextError::Reason reason,
                                             std::string_view part = {}) {
    return std::unexpected(ShortcutKeyTextError{reason, std::string(part)});
}

} // namespace

std::expected<ShortcutBinding, ShortcutKeyTextError>
parseShortcutKeyText(std::string_view text, ShortcutCommand command, std::string_view spaceLabel) {
    using Reason = ShortcutKeyTextError::Reason;
    ModifierFlags modifiers = 0;
    const NamedKey* key = nullptr;

    std::string_view rest = text;
    for (;;) {
        const auto plus = rest.find('+');
        // substr with npos takes the rest, so the last part needs no special case; "ctrl++k"
        // yields an empty middle part that is refused with an empty part.
        const std::string_view part = trimmed(rest.substr(0, plus));
        const std::string name = lowered(part);
        const auto* namedModifier = std::ranges::find(modifierNames, name, &NamedModifier::name);
        const auto* namedKey = std::ranges::find(keyNames, name, &NamedKey::name);
        // Modifiers are tried first; a second key falls through to the else branch and is reported
        // as an unknown name.
        if (namedModifier != std::end(modifierNames)) {
            if (modifiers & namedModifier->bit)
                return refuse(Reason::unknownName, part);
            modifiers |= namedModifier->bit;
        } else if (namedKey != std::end(keyNames) && key == nullptr) {
            key = namedKey;
        } else {
            return refuse(Reason::unknownName, part);
        }
        if (plus == std::string_view::npos)
            break;
        rest.remove_prefix(plus + 1);
    }

    if (key == nullptr) {
        if (!acceptsModifierOnlyBinding(command))
            return refuse(Reason::modifierOnlyNotAccepted);
        ShortcutBinding binding{std::nullopt, modifiers, ""};
        // Reaching here means every part was a modifier, so at least one bit is set. keycaps with
        // an empty label then starts with the first set modifier in Ctrl, Alt, Shift, Super, fn
        // order, so "shift+alt" is labelled "Alt".
        binding.keyLabel = binding.keycaps().front();
        return binding;
    }
    // fn is refused alongside a key, even when other modifiers are also named.
    if (modifiers & modifier::function)
        return refuse(Reason::functionKeyWithKey);
    // Shift alone does not count: "shift+k" is refused, while "ctrl+shift+k" passes.
    if ((modifiers & (modifier::control | modifier::option | modifier::command)) == 0)
        return refuse(Reason::needsModifier);
    std::string label;
    // The label is the caller's space label, the name upper-cased ("f5" becomes "F5"), or the
    // table's symbol.
    if (key->keyCode == spaceKeyCode)
        label = spaceLabel;
    else if (key->label.empty())
        label = uppered(key->name);
    else
        label = key->label;
    return ShortcutBinding{key->keyCode, modifiers, std::move(label)};
}

} // namespace quillet
