// The command line of `quillet`, parsed from the arguments after the program name. The
// running instance parses a forwarded request with the same function, so the two sides
// can never disagree on what a command means, and a request is checked again where it
// takes effect.
#pragma once

#include "core/common/Result.h"
#include "core/preferences/PreferenceStore.h"
#include "core/shortcuts/GlobalShortcutAction.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quillet {

enum class DefaultsVerb { read, write, remove };

struct DefaultsRequest {
    DefaultsVerb verb = DefaultsVerb::read;
    // Absent only when every key is to be read.
    std::optional<std::string> key{};
    // Set for writes only.
    std::optional<PreferenceValue> value{};

    friend bool operator==(const DefaultsRequest&, const DefaultsRequest&) = default;
};

struct Command {
    enum class Kind {
        launch,       // no command: start, or find Quillet already running
        help,         // -h, --help
        version,      // --version
        action,       // a global action, in `action`
        pinWindow,    // pin-window ID, in `windowId`
        showSettings, // --settings
        defaults,     // defaults ..., in `defaults`
        statistics,   // stats
    };

    Kind kind = Kind::launch;
    GlobalShortcutAction action{};
    std::uint32_t windowId = 0;
    DefaultsRequest defaults{};

    friend bool operator==(const Command&, const Command&) = default;

    // Whether the command is carried out by the running instance (and starts one when
    // there is none); help, version and defaults are not.
    bool needsInstance() const {
        return kind == Kind::launch || kind == Kind::action || kind == Kind::pinWindow ||
               kind == Kind::showSettings || kind == Kind::statistics;
    }
};

// A usage error's description is a sentence for the user, without the "quillet: " prefix.
Result<Command> parseCommandLine(std::span<const std::string> arguments);

// Decimal or 0x hexadecimal, 1 ... 0xffffffff, nothing else.
std::optional<std::uint32_t> parseWindowId(std::string_view text);

// The text of --help: every command with its arguments.
std::string commandLineHelp();

} // namespace quillet
