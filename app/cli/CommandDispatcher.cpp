/*
 * Turns a command into a reply. Help, version, defaults, pins, statistics and shortcuts are
 * answered in place, while actions, pins, settings, onboarding and update checks are posted to the
 * event loop with a zero-delay timer tied to the dispatcher. The feature set gates four global
 * actions and the settings window; other actions run without a check.
 */
#include "app/cli/CommandDispatcher.h"

#include "app/localization/L10n.h"
#include "core/cli/DefaultsCommand.h"
#include "core/cli/ShortcutsCommand.h"
#include "core/cli/StatisticsReport.h"
#include "platform/linux/AppEnvironment.h"

#include <QTimer>

#include <optional>

namespace quillet {

namespace {

using Kind = GlobalShortcutAction::Kind;

// Only these four actions depend on a feature; any other kind maps to none, and runAction does not
// refuse it.
std::optional<CommandDispatcher::Feature> featureOf(Kind action) {
    switch (action) {
    case Kind::pinRegion:
        return CommandDispatcher::Feature::regionSelection;
    case Kind::arrangePanels:
        return CommandDispatcher::Feature::arrangement;
    case Kind::locateCursor:
        return CommandDispatcher::Feature::cursorLocator;
    case Kind::dismissPreviews:
        return CommandDispatcher::Feature::previews;
    default:
        return std::nullopt;
    }
}

} // namespace

CommandDispatcher::CommandDispatcher(Target commandTarget, NotificationCenter& notificationCenter,
                                     QObject* parent)
    : QObject(parent), target(std::move(commandTarget)), center(notificationCenter) {}

void CommandDispatcher::setAvailable(Feature feature, bool isAvailable) {
    if (isAvailable)
        available.insert(feature);
    else
        available.erase(feature);
}

std::string CommandDispatcher::unavailableMessage(Feature feature) {
    switch (feature) {
    case Feature::regionSelection:
        return "quillet: region selection is not available in this version";
    case Feature::arrangement:
        return "quillet: arranging mini windows is not available in this version";
    case Feature::cursorLocator:
        return "quillet: the pointer locator is not available in this version";
    case Feature::previews:
        return "quillet: previews are not available in this version";
    case Feature::settingsWindow:
        return "quillet: the settings window is not available in this version";
    }
    // Reached only for a value outside the enumeration.
    return "quillet: this command is not available in this version";
}

std::string CommandDispatcher::versionText() {
    return "Quillet " + AppEnvironment::version() + " (build " + AppEnvironment::buildNumber() +
           ")";
}

CommandReply CommandDispatcher::usageReply(const std::string& description) {
    return CommandReply{.status = ExitStatus::usage,
                        .message = "quillet: " + description +
                                   "\nquillet: see \"quillet --help\" for the commands\n"};
}

CommandReply CommandDispatcher::failureReply(const Error& error) {
    // Example: a description "no window\nnot found" becomes two lines, each prefixed with
    // "quillet: " and ending in a newline. A trailing newline adds no empty line, and an empty
    // description falls back to one generic line.
    std::string lines;
    std::string_view rest = error.description;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        lines += "quillet: " + std::string(rest.substr(0, end)) + "\n";
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return CommandReply{.status = ExitStatus::failure,
                        .message = lines.empty() ? "quillet: the command failed\n" : lines};
}

void CommandDispatcher::answerWithOutcome(std::function<void(Outcome)> operation, Reply reply) {
    // Deferred to the event loop so that dispatch returns before the operation starts; the timer
    // is bound to this, so nothing runs once the dispatcher is destroyed.
    QTimer::singleShot(0, this, [operation = std::move(operation), reply = std::move(reply)] {
        // A missing operation counts as success, and the reply is an empty CommandReply.
        if (!operation) {
            reply(CommandReply{});
            return;
        }
        // The reply is copied into the outcome callback, so it stays callable however late the
        // operation answers.
        operation([reply](Status outcome) {
            reply(outcome ? CommandReply{} : failureReply(outcome.error()));
        });
    });
}

CommandReply CommandDispatcher::refuseUnlessAvailable(Feature feature,
                                                      std::function<void()> effect) {
    // The refusal is returned synchronously, and the effect is never scheduled.
    if (!isAvailable(feature))
        return CommandReply{.status = ExitStatus::failure,
                            .message = unavailableMessage(feature) + "\n"};
    // When the feature is available, the effect waits for the event loop while the empty reply
    // goes back at once.
    QTimer::singleShot(0, this, std::move(effect));
    return {};
}

CommandReply CommandDispatcher::runAction(GlobalShortcutAction action) {
    auto effect = [this, action] {
        if (target.handleGlobalShortcut)
            target.handleGlobalShortcut(action);
    };
    if (const auto feature = featureOf(action.kind))
        return refuseUnlessAvailable(*feature, std::move(effect));
    // Actions without a feature are scheduled unconditionally; a missing handler makes the effect
    // do nothing.
    QTimer::singleShot(0, this, std::move(effect));
    return {};
}

void CommandDispatcher::dispatch(const Command& command, Reply reply) {
    switch (command.kind) {
    case Command::Kind::launch:
        // A launch request that reaches a running instance gets a message with the reply's default
        // status rather than a failure.
        reply(CommandReply{.message = "quillet: Quillet is already running on this display\n"});
        return;
    case Command::Kind::help:
        reply(CommandReply{.output = commandLineHelp()});
        return;
    case Command::Kind::version:
        reply(CommandReply{.output = versionText() + "\n"});
        return;
    case Command::Kind::action:
        // pinFrontmost bypasses runAction so that its reply waits for the pin's outcome instead of
        // returning at once.
        if (command.action.kind == Kind::pinFrontmost) {
            answerWithOutcome(target.pinFrontmostWindow, std::move(reply));
            return;
        }
        reply(runAction(command.action));
        return;
    case Command::Kind::pinWindow: {
        std::function<void(Outcome)> pin;
        // Without a pinWindow operation, pin stays empty, which answerWithOutcome treats as
        // success.
        if (target.pinWindow)
            pin = [this, id = command.windowId](Outcome done) {
                target.pinWindow(id, std::move(done));
            };
        answerWithOutcome(std::move(pin), std::move(reply));
        return;
    }
    case Command::Kind::showSettings:
        reply(refuseUnlessAvailable(Feature::settingsWindow, [this] {
            if (target.showSettings)
                target.showSettings();
        }));
        return;
    case Command::Kind::defaults:
        reply(DefaultsCommand(center, target.languageRemoved).run(command.defaults));
        return;
    case Command::Kind::checkUpdates:
        if (!target.checkForUpdates) {
            reply(CommandReply{.status = ExitStatus::failure,
                               .message = "quillet: checking for updates is not available in "
                                          "this version\n"});
            return;
        }
        // The reply moves to the update check, which answers it when the check ends; the
        // dispatcher does not answer here.
        QTimer::singleShot(0, this,
                           [this, reply = std::move(reply)] { target.checkForUpdates(reply); });
        return;
    case Command::Kind::showOnboarding:
        if (!target.showOnboarding) {
            reply(CommandReply{.status = ExitStatus::failure,
                               .message = "quillet: the guide is not available in this version\n"});
            return;
        }
        QTimer::singleShot(0, this, [this] { target.showOnboarding(); });
        // Onboarding replies at once, before the guide is shown.
        reply(CommandReply{});
        return;
    case Command::Kind::pins:
        // Both pin operations must exist, even for a plain listing.
        if (!target.pins || !target.forgetPins) {
            reply(CommandReply{.status = ExitStatus::failure,
                               .message = "quillet: this Quillet remembers no pins\n"});
            return;
        }
        if (!command.forgetPins) {
            reply(CommandReply{.output = target.pins()});
            return;
        }
        // Forgetting runs synchronously; on failure the reply carries the description line by
        // line.
        if (const Status forgotten = target.forgetPins(); !forgotten) {
            reply(failureReply(forgotten.error()));
            return;
        }
        reply(CommandReply{});
        return;
    case Command::Kind::statistics:
        reply(CommandReply{.output =
                               target.statistics ? target.statistics() : statisticsReport({}, 0)});
        return;
    case Command::Kind::shortcuts:
        reply(ShortcutsCommand(
                  center,
                  [](const LocalizedMessage& text) { return L10n::text(text).toStdString(); },
                  target.shortcutStatus)
                  .run(command.shortcuts));
        return;
    }
    // Reached only when kind is outside the enumeration.
    reply(usageReply("Unknown command."));
}

void CommandDispatcher::dispatch(std::span<const std::string> arguments, Reply reply) {
    const auto command = parseCommandLine(arguments);
    if (!command) {
        // A parse error answers at once with the parser's description and the usage status.
        reply(usageReply(command.error().description));
        return;
    }
    dispatch(*command, std::move(reply));
}

} // namespace quillet
