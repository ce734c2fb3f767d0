// What one recording of a command's shortcut does with the keys pressed while it runs: the
// rules of the recorder, apart from the keyboard it listens to. A key with Ctrl, Alt or Super
// is stored through ShortcutPreferences::assign (which refuses another command's keys); Shift
// alone is not enough; fn never goes with a key; Escape ends the recording; modifiers alone
// make a binding only for temporary hide, and only one modifier: the last non-empty set held
// before all were let go. Every refusal leaves the recording running. Main thread only.
#pragma once

#include "core/localization/LocalizedMessage.h"
#include "core/notifications/NotificationCenter.h"
#include "core/shortcuts/KeyModifiers.h"
#include "core/shortcuts/ShortcutBinding.h"
#include "core/shortcuts/ShortcutCommand.h"

#include <optional>
#include <string_view>

namespace quillet {

enum class RecordingOutcome {
    // Nothing changes; recording goes on.
    ignored,
    // Shown in place of the keys; recording goes on.
    refused,
    // A binding was stored; recording is over.
    stored,
    // Escape: recording is over, nothing stored.
    cancelled,
};

struct RecordingStep {
    RecordingOutcome outcome = RecordingOutcome::ignored;
    // For a refusal: what to show.
    std::optional<LocalizedMessage> message = {};

    friend bool operator==(const RecordingStep&, const RecordingStep&) = default;
};

class ShortcutRecorderSession {
public:
    explicit ShortcutRecorderSession(
        ShortcutCommand command, NotificationCenter& center = NotificationCenter::defaultCenter())
        : command(command), center(center) {}

    // A key went down with `modifiers` held. `keyName` is the key's name as shortcuts are
    // written ("k", "space", "left", "escape"; see ShortcutKeyText.h), empty for a key that
    // has none. `spaceLabel` is the space key's label in the current language.
    RecordingStep keyPressed(std::string_view keyName, ModifierFlags modifiers, bool autoRepeat,
                             std::string_view spaceLabel);
    // The set of held modifiers is now `held` (a modifier key went down or up).
    RecordingStep modifiersChanged(ModifierFlags held);

private:
    RecordingStep store(const ShortcutBinding& binding);

    ShortcutCommand command;
    NotificationCenter& center;
    ModifierFlags pendingModifiers = 0;
};

} // namespace quillet
