// `quillet shortcuts`: the list of shortcut commands with their keys and whether each works,
// and set, clear and restore over ShortcutPreferences, so a change is stored as the settings
// window stores it and announced to the global shortcuts. Runs in the running instance,
// where the statuses are known, or on the preferences file when no Quillet runs.
#pragma once

#include "core/cli/CommandLine.h"
#include "core/cli/CommandReply.h"
#include "core/localization/LocalizedMessage.h"
#include "core/notifications/NotificationCenter.h"
#include "core/shortcuts/ShortcutStatus.h"

#include <functional>
#include <string>

namespace quillet {

class ShortcutsCommand {
public:
    // The catalog's text of a message in the current language.
    using Localize = std::function<std::string(const LocalizedMessage&)>;
    // Whether the command's shortcut works now; empty where no shortcuts run.
    using StatusOf = std::function<ShortcutStatus(ShortcutCommand)>;

    ShortcutsCommand(NotificationCenter& center, Localize localize, StatusOf statusOf = {});

    // A binding refused (its keys belong to another command, a key without ctrl, alt or
    // super, fn with a key) fails with the catalog's reason. A change that is stored but
    // leaves the shortcut off (another program holds the keys, a restored default that
    // another command now has) succeeds and says why it is off.
    CommandReply run(const ShortcutsRequest& request) const;

private:
    CommandReply list() const;
    CommandReply set(ShortcutCommand command, const std::string& keys) const;
    CommandReply restore(ShortcutCommand command) const;
    // "quillet: pinRegion (Alt+Super+F): Held by Another Program\n", or nothing when the
    // shortcut works or no statuses are known.
    std::string offNote(ShortcutCommand command) const;

    NotificationCenter& center;
    Localize localize;
    StatusOf statusOf;
};

} // namespace quillet
