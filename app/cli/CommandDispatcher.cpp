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

CommandReply CommandDispatcher::refuseUnlessAvailable(Feature feature,
                                                      std::function<void()> effect) {
    if (!isAvailable(feature))
        return CommandReply{.status = ExitStatus::failure,
                            .message = unavailableMessage(feature) + "\n"};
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
    QTimer::singleShot(0, this, std::move(effect));
    return {};
}

CommandReply CommandDispatcher::dispatch(const Command& command) {
    switch (command.kind) {
    case Command::Kind::launch:
        return CommandReply{.message = "quillet: Quillet is already running on this display\n"};
    case Command::Kind::help:
        return CommandReply{.output = commandLineHelp()};
    case Command::Kind::version:
        return CommandReply{.output = versionText() + "\n"};
    case Command::Kind::action:
        return runAction(command.action);
    case Command::Kind::pinWindow: {
        const WindowId id = command.windowId;
        QTimer::singleShot(0, this, [this, id] {
            if (target.pinWindow)
                target.pinWindow(id);
        });
        return {};
    }
    case Command::Kind::showSettings:
        return refuseUnlessAvailable(Feature::settingsWindow, [this] {
            if (target.showSettings)
                target.showSettings();
        });
    case Command::Kind::defaults:
        return DefaultsCommand(center, target.languageRemoved).run(command.defaults);
    case Command::Kind::statistics:
        return CommandReply{.output =
                                target.statistics ? target.statistics() : statisticsReport({}, 0)};
    case Command::Kind::shortcuts:
        return ShortcutsCommand(
                   center,
                   [](const LocalizedMessage& text) { return L10n::text(text).toStdString(); },
                   target.shortcutStatus)
            .run(command.shortcuts);
    }
    return usageReply("Unknown command.");
}

CommandReply CommandDispatcher::dispatch(std::span<const std::string> arguments) {
    const auto command = parseCommandLine(arguments);
    if (!command)
        return usageReply(command.error().description);
    return dispatch(*command);
}

} // namespace quillet
