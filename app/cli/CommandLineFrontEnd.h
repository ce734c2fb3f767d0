// What `quillet` does with its command line before it touches the window system. Help,
// version, usage errors, defaults requests and shortcut changes finish here; any other
// command goes to the instance running on this display, and when there is none this process
// becomes it and carries the command out once it has launched.
#pragma once

#include "app/cli/CommandDispatcher.h"
#include "core/cli/CommandLine.h"
#include "platform/linux/FileLock.h"
#include "platform/linux/InstanceChannel.h"

#include <chrono>
#include <span>
#include <string>
#include <variant>

namespace quillet {

// This process is the display's instance: it keeps both for as long as it runs.
struct InstanceRole {
    InstanceLease lease;
    // Shared with every other instance of the user; keeps a direct edit of the preferences
    // file from happening while this process holds them in memory.
    FileLock preferencesLock;
};

namespace CommandLineFrontEnd {

// How long a command waits for an instance that is starting, and for its answer: longer
// than the instance holds a request it has not answered (InstanceServer::answerTimeout), so
// the instance's own word on a stuck operation arrives first.
inline constexpr std::chrono::milliseconds startTimeout{5000};
inline constexpr std::chrono::milliseconds replyTimeout{30000};

// Parses; prints help, the version or a usage error; runs a defaults request or a shortcut
// change (in every running instance, or on the file when none runs). Returns the
// exit status when that finished the work, else the command for the instance.
std::variant<int, Command> runLocally(std::span<const std::string> arguments);

// Hands the arguments to the running instance and returns the exit status it answered, or
// makes this process the instance.
std::variant<int, InstanceRole> joinInstance(std::span<const std::string> arguments);

// Carries out the command this process was started with, once it is the instance and has
// launched, and hands its answer to `reply`, now or when the operation reports. False, and
// no answer, when the launch sequence handles the command itself: starting, and --settings
// once the settings window exists.
bool runInitialCommand(CommandDispatcher& dispatcher, const Command& command,
                       CommandDispatcher::Reply reply);
// runInitialCommand, printing the answer when it comes.
void applyInitialCommand(CommandDispatcher& dispatcher, const Command& command);

// Prints a reply: its output on standard output, its message on standard error.
void print(const CommandReply& reply);

} // namespace CommandLineFrontEnd

} // namespace quillet
