// One command's shortcut: a main key with modifiers, or modifiers alone, plus the text
// shown for the key. Stored as a small JSON document, so the encoding here is a stored
// format: {"keyCode":35,"modifiersRaw":1572864,"keyLabel":"P"}.
#pragma once

#include "core/preferences/PreferenceStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillet {

struct ShortcutBinding {
    // Virtual key code of the main key; absent for a modifier-only binding.
    std::optional<std::uint16_t> keyCode;
    // Bits of core/shortcuts/KeyModifiers.h.
    std::uint64_t modifiersRaw = 0;
    std::string keyLabel;

    bool isModifierOnly() const { return !keyCode.has_value(); }

    // The caps shown side by side: "Ctrl", "Alt", "Shift", "Super", "fn" for the
    // modifiers that are set, in that order, then the key's label. A modifier-only
    // binding shows its modifiers alone (or its label when it has none of them), so a
    // binding of several modifiers reads as all of them.
    std::vector<std::string> keycaps() const;

    // Both have the same main key (or both have none) and exactly the same modifiers; the
    // label plays no part.
    bool hasSameKeys(const ShortcutBinding& other) const {
        return keyCode == other.keyCode && modifiersRaw == other.modifiersRaw;
    }

    friend bool operator==(const ShortcutBinding&, const ShortcutBinding&) = default;
};

// Nothing when the label cannot be written as JSON text (it is not UTF-8).
std::optional<PreferenceData> encodeShortcutBinding(const ShortcutBinding& binding);

// Nothing for anything that is not such a document: not JSON, not an object, a member of
// the wrong type, a key code outside 0-65535, or a modifier-only binding without any
// modifier (it would count as held all the time). Unknown members are ignored.
std::optional<ShortcutBinding> decodeShortcutBinding(const PreferenceData& data);

} // namespace quillet
