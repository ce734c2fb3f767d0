// `quillet defaults read|write|delete` over the preferences domain installed in
// AppPreferencesDomain: the user's file when no Quillet runs, the running program's own
// domain when the request was forwarded to it. Writes of "language" and
// "miniWindowPlacement" go through their setters so their notifications fire; every
// change of a shortcut key announces the shortcut change so hot keys are registered again,
// and a change of "hoverTriggerEnabled" its own, so the pin button starts or stops.
// `read` shows every stored entry as stored, and marks "unusable" those that no reader can
// use (a value the setting's reader ignores for its default, or an entry of no known type),
// so that they can be found and deleted.
#pragma once

#include "core/cli/CommandLine.h"
#include "core/cli/CommandReply.h"
#include "core/notifications/NotificationCenter.h"

#include <functional>
#include <string>

namespace quillet {

class DefaultsCommand {
public:
    // `languageRemoved` runs after "language" was deleted: the language setter, which
    // tells the language controller, has no form that removes the key.
    DefaultsCommand(NotificationCenter& center, std::function<void()> languageRemoved);

    CommandReply run(const DefaultsRequest& request) const;

    // "24 (int)", "\"右\" (string)", "true (bool)", "0.5 (float)", "<7b22> (data)".
    static std::string describe(const PreferenceValue& value);

private:
    CommandReply read(const std::optional<std::string>& key) const;
    CommandReply write(const std::string& key, const PreferenceValue& value) const;
    CommandReply remove(const std::string& key) const;

    NotificationCenter& center;
    std::function<void()> languageRemoved;
};

} // namespace quillet
