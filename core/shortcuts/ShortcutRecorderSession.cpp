/*
 * Turns the key and modifier events of one recording into steps, with pendingModifiers as the only
 * state kept between calls. keyPressed writes the held modifiers and the key name as shortcut text
 * and parses it. modifiersChanged remembers the last non-empty set held and binds a single
 * released modifier. Both hand their binding to store, which goes through
 * ShortcutPreferences::assign.
 */
#include "core/shortcuts/ShortcutRecorderSession.h"

#include "core/shortcuts/ShortcutBinding.h"
#include "core/shortcuts/ShortcutKeyText.h"
#include "core/shortcuts/ShortcutPreferences.h"

#include <bit>
#include <string>
#include <utility>

namespace quillet {

namespace {

// The names ShortcutKeyText reads, in the order keycaps show them.
std::string modifierText(ModifierFlags modifiers) {
    std::string text;
    const struct {
        ModifierFlags bit;
        const char* name;
    } names[] = {{modifier::function, "fn"},
                 {modifier::control, "ctrl"},
                 {modifier::option, "alt"},
                 {modifier::shift, "shift"},
                 {modifier::command, "super"}};
    // Each set bit adds its name and a "+", so Ctrl with Shift gives "ctrl+shift+", and the key
    // name is appended after that.
    for (const auto& named : names)
        if (modifiers & named.bit)
            text += std::string(named.name) + "+";
    return text;
}

RecordingStep refusal(LocalizedMessage text) {
    return {RecordingOutcome::refused, std::move(text)};
}

} // namespace

RecordingStep ShortcutRecorderSession::keyPressed(std::string_view keyName, ModifierFlags modifiers,
                                                  bool autoRepeat, std::string_view spaceLabel) {
    // The modifiers held went with a key: letting them go afterwards binds nothing.
    pendingModifiers = 0;
    // A held key repeats its press; only the first press counts.
    if (autoRepeat)
        return {};
    if (keyName == "escape")
        return {RecordingOutcome::cancelled};
    modifiers &= modifier::all;
    // fn is tested before the combination rule, so fn+ctrl+k gets the fn text, not a binding.
    if (modifiers & modifier::function)
        return refusal(message("fn 请单独录入，组合键不支持 fn"));
    if ((modifiers & (modifier::control | modifier::option | modifier::command)) == 0)
        return refusal(message("需要组合键"));
    if (keyName.empty())
        return {};
    const auto binding =
        parseShortcutKeyText(modifierText(modifiers) + std::string(keyName), command, spaceLabel);
    // The rules above are the parser's too, so only a key without a name is left.
    if (!binding)
        return {};
    return store(*binding);
}

RecordingStep ShortcutRecorderSession::modifiersChanged(ModifierFlags held) {
    held &= modifier::all;
    if (held != 0) {
        pendingModifiers = held;
        return {};
    }
    // Holding Ctrl, adding Shift, releasing Shift, then releasing Ctrl leaves Ctrl as released and
    // binds it. Letting go of Ctrl and Shift in one event leaves two bits and binds nothing.
    const ModifierFlags released = std::exchange(pendingModifiers, 0);
    if (!acceptsModifierOnlyBinding(command) || std::popcount(released) != 1)
        return {};
    ShortcutBinding binding{std::nullopt, released, ""};
    binding.keyLabel = binding.keycaps().front();
    return store(binding);
}

RecordingStep ShortcutRecorderSession::store(const ShortcutBinding& binding) {
    // A refusal here shows the same text as the usedByAnotherCommand status.
    if (!ShortcutPreferences::assign(binding, command, center))
        return refusal(message("与其他快捷键重复"));
    return {RecordingOutcome::stored};
}

} // namespace quillet
