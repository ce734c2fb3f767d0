// The command line of `quillet`, parsed from the arguments after the program name. The
// running instance parses a forwarded request with the same function, so the two sides
// can never disagree on what a command means, and a request is checked again where it
// takes effect.
#pragma once

#include "core/common/Result.h"
#include "core/preferences/PreferenceStore.h"
#include "core/shortcuts/GlobalShortcutAction.h"
#include "core/shortcuts/ShortcutCommand.h"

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

enum class ShortcutsVerb { list, set, clear, restore };

struct ShortcutsRequest {
    ShortcutsVerb verb = ShortcutsVerb::list;
    // The command whose shortcut changes; not used by list.
    ShortcutCommand command = ShortcutCommand::pinFrontmost;
    // For set: the keys as typed ("super+alt+k"). Every name in it is known; whether the
    // command may have those keys is decided where the binding is made.
    std::string keys{};

    friend bool operator==(const ShortcutsRequest&, const ShortcutsRequest&) = default;
};

struct Command {
    enum class Kind {
        launch,         // no command: start, or find Quillet already running
        help,           // -h, --help
        version,        // --version
        action,         // a global action, in `action`
        pinWindow,      // pin-window ID, in `windowId`
        showSettings,   // --settings
        defaults,       // defaults ..., in `defaults`
        statistics,     // stats
        shortcuts,      // shortcuts [set|clear|restore ...], in `shortcuts`
        checkUpdates,   // check-updates
        showOnboarding, // onboarding
        pins,           // pins [--forget], with `forgetPins`
    };

    Kind kind = Kind::launch;
    GlobalShortcutAction action{};
    std::uint32_t windowId = 0;
    DefaultsRequest defaults{};
    ShortcutsRequest shortcuts{};
    // pins --forget: clear the remembered pins instead of listing them.
    bool forgetPins = false;

    friend bool operator==(const Command&, const Command&) = default;

    // Whether the command is carried out by the running instance (and starts one when
    // there is none); help, version, defaults, shortcut changes and forgetting the pins are
    // not: settings are changed in every running instance, or in the file when none runs,
    // and a start only to forget the pins would first bring them back.
    bool needsInstance() const {
        return kind == Kind::launch || kind == Kind::action || kind == Kind::pinWindow ||
               kind == Kind::showSettings || kind == Kind::statistics ||
               (kind == Kind::shortcuts && shortcuts.verb == ShortcutsVerb::list) ||
               kind == Kind::checkUpdates || kind == Kind::showOnboarding ||
               (kind == Kind::pins && !forgetPins);
    }
};

// A usage error's description is a sentence for the user, without the "quillet: " prefix.
Result<Command> parseCommandLine(std::span<const std::string> arguments);

// Decimal or 0x hexadecimal, 1 ... 0xffffffff, nothing else.
std::optional<std::uint32_t> parseWindowId(std::string_view text);

// The text of --help: every command with its arguments.
std::string commandLineHelp();

} // namespace quillet
