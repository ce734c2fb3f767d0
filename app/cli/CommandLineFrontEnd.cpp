/*
 * Decides what happens to a `quillet` command line before any window exists. It parses the
 * arguments and answers help, version and usage errors itself. Settings changes are applied either
 * by every running instance, reached over this session's instance channel, or straight to the
 * preferences file. Anything else is forwarded to the running instance, or this process claims
 * that role. Callers go through runLocally, then joinInstance, then runInitialCommand or
 * applyInitialCommand once launched. An exclusive lock and a shared lock on the same preferences
 * lock path decide between editing the file and asking instances.
 */
#include "app/cli/CommandLineFrontEnd.h"

#include "app/localization/L10n.h"
#include "core/cli/DefaultsCommand.h"
#include "core/cli/InstanceMessage.h"
#include "core/cli/ShortcutsCommand.h"
#include "core/preferences/AppPreferencesDomain.h"
#include "platform/linux/JsonPreferencesFile.h"
#include "platform/linux/XdgPinsStateStore.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace quillet::CommandLineFrontEnd {

namespace {

using Clock = std::chrono::steady_clock;

// Writes the description to standard error under the program's name and hands back the failure
// status, so a caller can end with a single `return failed(...)`.
int failed(const std::string& description) {
    std::fprintf(stderr, "quillet: %s\n", description.c_str());
    return ExitStatus::failure;
}

// The reply's own status becomes the exit status.
int printed(const CommandReply& reply) {
    print(reply);
    return reply.status;
}

// No instance runs anywhere for this user: the file is edited here, under the exclusive
// preferences lock, so no instance can start and load it half-way.
int runOnFile(const Command& command) {
    // Without a default path nothing is installed and the command ends as a failure.
    const auto path = JsonPreferencesFile::defaultPath();
    if (!path)
        return failed(path.error().description);
    // The commands below work through the preferences domain, so a JSON file store at the default
    // path is installed as that domain before either command object is built.
    AppPreferencesDomain::install(std::make_shared<JsonPreferencesFile>(*path));
    // A notification centre that lives only for this one command.
    NotificationCenter center;
    if (command.kind == Command::Kind::shortcuts)
        return printed(ShortcutsCommand(center, [](const LocalizedMessage& text) {
                           return L10n::text(text).toStdString();
                       }).run(command.shortcuts));
    // Only defaults commands and non-list shortcut commands reach here through runDefaults, so
    // every other kind is a defaults command.
    return printed(DefaultsCommand(center, {}).run(command.defaults));
}

// Sends one request line on `fd` and waits up to replyTimeout for a reply of at most
// maxReplyBytes. A channel failure and an undecodable reply both come back as an error.
Result<CommandReply> ask(int fd, const std::string& request) {
    const auto line =
        InstanceChannel::exchange(fd, request, InstanceMessage::maxReplyBytes, replyTimeout);
    if (!line)
        return std::unexpected(line.error());
    return InstanceMessage::decodeReply(*line);
}

// Every running instance holds the preferences in memory, so each of them applies a
// change itself; a read asks one of them.
int runOnInstances(std::vector<UniqueFd> connections, const Command& command,
                   const std::string& request) {
    // A read needs only one answer, so every connection but the first is dropped before any
    // request is sent.
    if (command.kind == Command::Kind::defaults && command.defaults.verb == DefaultsVerb::read)
        connections.resize(1);
    // The combined status is the largest one seen, and an instance that cannot be asked
    // contributes ExitStatus::failure.
    int status = ExitStatus::success;
    bool printedFirst = false;
    for (const auto& connection : connections) {
        const auto reply = ask(connection.get(), request);
        if (!reply) {
            status = std::max(status, failed(reply.error().description));
            continue;
        }
        // The instances answer alike; the first answer is shown, the others only when
        // they differ.
        if (!printedFirst || reply->status != status)
            print(*reply);
        printedFirst = true;
        status = std::max(status, reply->status);
    }
    return status;
}

int runDefaults(const Command& command, std::span<const std::string> arguments) {
    const auto channel = InstanceChannel::forThisSession();
    if (!channel)
        return failed(channel.error().description);
    const auto request = InstanceMessage::encodeRequest(arguments);
    if (!request)
        return printed(CommandDispatcher::usageReply(request.error().description));

    const auto deadline = Clock::now() + startTimeout;
    for (;;) {
        // An error means the lock could not even be tried. A success whose value is false means
        // another process holds the lock, shared or exclusive.
        auto exclusive =
            FileLock::tryAcquire(channel->preferencesLockPath(), FileLock::Mode::exclusive);
        if (!exclusive)
            return failed(exclusive.error().description);
        // Holding the exclusive lock means no instance holds the shared one. `exclusive` stays
        // alive until runOnFile returns, so none can take it meanwhile.
        if (*exclusive)
            return runOnFile(command);
        // The lock is held by someone, so any instances that answer are asked.
        auto connections = channel->connectAll();
        if (!connections.empty())
            return runOnInstances(std::move(connections), command, *request);
        // An instance holds the preferences but is not listening yet: it is starting.
        if (Clock::now() >= deadline)
            return failed("a Quillet that is starting holds the settings and does not answer");
        // The loop polls every 20 ms until startTimeout has passed since the first try.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The running instances forget the pins they hold; with none running, the file goes here. A
// start only to forget would first bring the pins back.
int runForgetPins(const Command& command, std::span<const std::string> arguments) {
    const auto channel = InstanceChannel::forThisSession();
    if (!channel)
        return failed(channel.error().description);
    const auto request = InstanceMessage::encodeRequest(arguments);
    if (!request)
        return printed(CommandDispatcher::usageReply(request.error().description));
    if (auto connections = channel->connectAll(); !connections.empty())
        return runOnInstances(std::move(connections), command, *request);
    // No instance answered, so the pins state file at its default path is cleared directly.
    const auto path = XdgPinsStateStore::defaultPath();
    if (!path)
        return failed(path.error().description);
    if (const Status forgotten = XdgPinsStateStore(*path).forget(); !forgotten)
        return failed(forgotten.error().description);
    return ExitStatus::success;
}

} // namespace

void print(const CommandReply& reply) {
    if (!reply.output.empty()) {
        // Standard output is flushed before the message goes to standard error, so on a shared
        // terminal the output appears first.
        std::fputs(reply.output.c_str(), stdout);
        std::fflush(stdout);
    }
    if (!reply.message.empty())
        std::fputs(reply.message.c_str(), stderr);
}

// Returns an exit status when the work finished in this process, or the parsed command for an
// instance to carry out.
std::variant<int, Command> runLocally(std::span<const std::string> arguments) {
    const auto command = parseCommandLine(arguments);
    if (!command)
        return printed(CommandDispatcher::usageReply(command.error().description));
    switch (command->kind) {
    case Command::Kind::help:
        return printed(CommandReply{.output = commandLineHelp()});
    case Command::Kind::version:
        return printed(CommandReply{.output = CommandDispatcher::versionText() + "\n"});
    case Command::Kind::defaults:
        return runDefaults(*command, arguments);
    case Command::Kind::pins:
        // Forgetting pins finishes here. Any other pins command needs the instance.
        if (command->forgetPins)
            return runForgetPins(*command, arguments);
        return *command;
    case Command::Kind::shortcuts:
        // A change is a change of settings; the list needs the running shortcuts.
        if (command->shortcuts.verb != ShortcutsVerb::list)
            return runDefaults(*command, arguments);
        return *command;
    default:
        return *command;
    }
}

// claimOrForward either delivers the request to a running instance and returns its reply line, or
// grants this process the instance lease.
std::variant<int, InstanceRole> joinInstance(std::span<const std::string> arguments) {
    const auto channel = InstanceChannel::forThisSession();
    if (!channel)
        return failed(channel.error().description);
    const auto request = InstanceMessage::encodeRequest(arguments);
    if (!request)
        return printed(CommandDispatcher::usageReply(request.error().description));
    auto joined = channel->claimOrForward(*request, InstanceMessage::maxReplyBytes, startTimeout,
                                          replyTimeout);
    if (!joined)
        return failed(joined.error().description);
    // A string means another instance answered, and its decoded reply is printed here.
    if (const auto* line = std::get_if<std::string>(&*joined)) {
        const auto reply = InstanceMessage::decodeReply(*line);
        if (!reply)
            return failed(reply.error().description);
        return printed(*reply);
    }
    // This process is now the instance. A blocking shared lock keeps runDefaults in other
    // processes from taking the exclusive lock, so they ask the instances instead of editing the
    // file.
    auto preferencesLock =
        FileLock::acquire(channel->preferencesLockPath(), FileLock::Mode::shared);
    if (!preferencesLock)
        return failed(preferencesLock.error().description);
    return InstanceRole{std::get<InstanceLease>(std::move(*joined)), std::move(*preferencesLock)};
}

bool runInitialCommand(CommandDispatcher& dispatcher, const Command& command,
                       CommandDispatcher::Reply reply) {
    // A plain launch needs no further action.
    if (command.kind == Command::Kind::launch)
        return false;
    if (command.kind == Command::Kind::showSettings &&
        dispatcher.isAvailable(CommandDispatcher::Feature::settingsWindow))
        return false;
    dispatcher.dispatch(command, std::move(reply));
    return true;
}

void applyInitialCommand(CommandDispatcher& dispatcher, const Command& command) {
    // Whether the command ran is not needed here; any answer is printed when it arrives.
    runInitialCommand(dispatcher, command, [](const CommandReply& reply) { print(reply); });
}

} // namespace quillet::CommandLineFrontEnd
