/*
 * Renders a binding as keycaps and converts it to and from its stored JSON text. Encoding writes
 * keyCode only when present. Decoding checks each member's type before copying it and rejects a
 * modifier-only binding without any known modifier bit.
 */
#include "core/shortcuts/ShortcutBinding.h"

#include "core/shortcuts/KeyModifiers.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <utility>

namespace quillet {

namespace {

// In the order the caps are shown.
constexpr std::pair<ModifierFlags, const char*> modifierCaps[] = {
    {modifier::control, "Ctrl"},  {modifier::option, "Alt"},  {modifier::shift, "Shift"},
    {modifier::command, "Super"}, {modifier::function, "fn"},
};

} // namespace

std::vector<std::string> ShortcutBinding::keycaps() const {
    std::vector<std::string> caps;
    for (const auto& [bit, cap] : modifierCaps)
        if (modifiersRaw & bit)
            caps.emplace_back(cap);
    // A keyed binding always ends with its label. A modifier-only one adds the label only when
    // none of the five listed bits is set, so its caps are never empty.
    if (keyCode || caps.empty())
        caps.push_back(keyLabel);
    return caps;
}

std::optional<PreferenceData> encodeShortcutBinding(const ShortcutBinding& binding) {
    // Members in the order the format is documented in, for people reading the file.
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    if (binding.keyCode)
        document["keyCode"] = *binding.keyCode;
    document["modifiersRaw"] = binding.modifiersRaw;
    document["keyLabel"] = binding.keyLabel;
    // The serialisation error is caught here, so callers get nothing rather than an exception
    // escaping.
    try {
        const std::string text = document.dump();
        return PreferenceData(text.begin(), text.end());
    } catch (const nlohmann::ordered_json::exception&) {
        return std::nullopt;
    }
}

std::optional<ShortcutBinding> decodeShortcutBinding(const PreferenceData& data) {
    // Parsing without exceptions yields a discarded value on bad input; that value is not an
    // object, so it fails the next check.
    const nlohmann::json document = nlohmann::json::parse(data.begin(), data.end(), nullptr,
                                                          /*allow_exceptions=*/false);
    if (!document.is_object())
        return std::nullopt;
    ShortcutBinding binding;

    const auto modifiers = document.find("modifiersRaw");
    // Only non-negative integers pass, because negative integers and fractions parse as other
    // number types.
    if (modifiers == document.end() || !modifiers->is_number_unsigned())
        return std::nullopt;
    binding.modifiersRaw = modifiers->get<std::uint64_t>();

    const auto label = document.find("keyLabel");
    if (label == document.end() || !label->is_string())
        return std::nullopt;
    binding.keyLabel = label->get<std::string>();

    // A null key code is an absent one, as the encoder of a modifier-only binding could
    // have written it.
    if (const auto key = document.find("keyCode"); key != document.end() && !key->is_null()) {
        if (!key->is_number_unsigned() ||
            key->get<std::uint64_t>() > std::numeric_limits<std::uint16_t>::max())
            return std::nullopt;
        binding.keyCode = static_cast<std::uint16_t>(key->get<std::uint64_t>());
    }

    // Only the known bits count: a keyless binding with modifiersRaw 0x1 is still refused.
    if (binding.isModifierOnly() && (binding.modifiersRaw & modifier::all) == 0)
        return std::nullopt;
    return binding;
}

} // namespace quillet
