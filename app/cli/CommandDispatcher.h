// Carries out a command inside the running instance. Each command maps to one operation of
// the application controller: a global action, pinning a window by id, or the settings
// window; defaults requests run against the instance's own preferences domain. A command
// whose feature this version does not have answers so plainly with a failure status; the
// application controller marks a feature available when it has it. Pinning answers once
// the pin is made or refused, so a refusal reaches the caller with its reason; an update
// check answers once it has ended.
#pragma once

#include "core/cli/CommandLine.h"
#include "core/cli/CommandReply.h"
#include "core/common/Result.h"
#include "core/notifications/NotificationCenter.h"
#include "core/shortcuts/GlobalShortcutAction.h"
#include "core/shortcuts/ShortcutStatus.h"
#include "platform/Identifiers.h"

#include <QObject>

#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace quillet {

class CommandDispatcher : public QObject {
    Q_OBJECT

public:
    enum class Feature { regionSelection, arrangement, cursorLocator, previews, settingsWindow };

    // Answers one command; called exactly once, now or later.
    using Reply = std::function<void(CommandReply)>;
    // What became of an operation that answers later: nothing when it was carried out, else
    // why not, one or more lines for the user.
    using Outcome = std::function<void(Status)>;

    // The application controller's operations. Actions run from the event loop after the
    // reply is on its way, so an alert they raise does not keep the caller waiting; the pins
    // report their outcome before any alert.
    // Any of them may be left out: a command whose operation is missing does nothing or says
    // it is not available.
    struct Target {
        std::function<void(GlobalShortcutAction)> handleGlobalShortcut{};
        std::function<void(WindowId, Outcome)> pinWindow{};
        std::function<void(Outcome)> pinFrontmostWindow{};
        std::function<void()> showSettings{};
        // Runs after a defaults request removed "language", so the language in effect is
        // read again.
        std::function<void()> languageRemoved{};
        // The text of `quillet stats`.
        std::function<std::string()> statistics{};
        // Whether a command's global shortcut works now, for `quillet shortcuts`.
        std::function<ShortcutStatus(ShortcutCommand)> shortcutStatus{};
        // A manual update check; answers with what it found once it has ended.
        std::function<void(Reply)> checkForUpdates{};
        std::function<void()> showOnboarding{};
        // The text of `quillet pins`, and `quillet pins --forget`.
        std::function<std::string()> pins{};
        std::function<Status()> forgetPins{};
    };

    // Every feature starts unavailable.
    explicit CommandDispatcher(Target target,
                               NotificationCenter& center = NotificationCenter::defaultCenter(),
                               QObject* parent = nullptr);

    void setAvailable(Feature feature, bool available);
    bool isAvailable(Feature feature) const { return available.contains(feature); }

    void dispatch(const Command& command, Reply reply);
    // Parses first; a usage error answers with status 2 and a pointer to --help.
    void dispatch(std::span<const std::string> arguments, Reply reply);

    // "quillet: region selection is not available in this version", and so on.
    static std::string unavailableMessage(Feature feature);
    // "Quillet 0.3.0 (build dev)".
    static std::string versionText();
    // A usage error as the user sees it.
    static CommandReply usageReply(const std::string& description);
    // A failed outcome as the user sees it: status 1, each line of its description after
    // "quillet: ".
    static CommandReply failureReply(const Error& error);

private:
    CommandReply runAction(GlobalShortcutAction action);
    CommandReply refuseUnlessAvailable(Feature feature, std::function<void()> effect);
    // Runs `operation` from the event loop and answers with its outcome.
    void answerWithOutcome(std::function<void(Outcome)> operation, Reply reply);

    Target target;
    NotificationCenter& center;
    std::set<Feature> available;
};

} // namespace quillet
