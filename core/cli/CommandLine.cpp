/*
 * Turns the arguments after the program name into one Command. parseCommandLine first refuses any
 * argument that is not UTF-8, then dispatches on the first word: to parseDefaults or
 * parseShortcuts, to the pins and pin-window branches, to the commands that take no arguments, or
 * to the actionCommands table. Every refusal comes back through usage as an invalidData error
 * carrying a sentence for the user. Numbers are read with std::from_chars and must use up the
 * whole word, so "12x" or " 12" is refused. commandLineHelp returns fixed text that documents
 * these same commands.
 */
#include "core/cli/CommandLine.h"

#include "core/shortcuts/ShortcutKeyText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace quillet {

namespace {

using Kind = GlobalShortcutAction::Kind;

// One row of the action table; parseCommandLine compares name with the first argument exactly, so
// "Arrange" matches no row.
struct ActionCommand {
    std::string_view name;
    Kind action;
};

// Every global action a user may want to bind to a key of their own. temporaryHide is
// left out: it lasts while a key is held, which a command cannot express.
constexpr std::array<ActionCommand, 9> actionCommands = {{
    {"pin-frontmost", Kind::pinFrontmost},
    {"pin-region", Kind::pinRegion},
    {"toggle-panels", Kind::togglePanels},
    {"toggle-capture", Kind::toggleCapture},
    {"close-all", Kind::closePanels},
    {"arrange", Kind::arrangePanels},
    {"cycle-placement", Kind::cyclePlacement},
    {"locate-cursor", Kind::locateCursor},
    {"dismiss-previews", Kind::dismissPreviews},
}};

// Every parse error uses ErrorCode::invalidData, the same code that DefaultsCommand's fromStatus
// maps to the usage exit status.
std::unexpected<Error> usage(std::string description) {
    return fail(ErrorCode::invalidData, std::move(description));
}

// With its default strict error handler, nlohmann::json's dump throws a type error on invalid
// UTF-8, so a dump that succeeds proves the bytes are valid; the dumped text itself is thrown
// away.
bool isUtf8(std::string_view text) {
    try {
        (void)nlohmann::json(std::string(text)).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

// Succeeds only when from_chars reads every character: the empty text, a leading '+' or space,
// trailing characters and overflow all give nullopt. A leading '-' is accepted only for signed
// types. For example "0x10" in base 10 stops at 'x' and is refused, and "300" as std::uint8_t
// overflows.
template <class Number> std::optional<Number> wholeNumber(std::string_view text, int base = 10) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// from_chars reads "inf" and "nan", so the isfinite test is what keeps them out; out-of-range text
// such as "1e400" fails with an error instead. from_chars takes no "0x" prefix and no leading '+'.
std::optional<double> finiteNumber(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Folds only ASCII capitals. Bytes of 0x80 and above pass through unchanged, so multi-byte UTF-8
// sequences stay intact; taking unsigned char keeps those bytes from being treated as negative.
std::string lowered(std::string_view text) {
    std::string result(text);
    std::ranges::transform(result, result.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return result;
}

// Applies an explicit type flag. Boolean words are matched in any case ("YES" is true), -int
// refuses a fractional or exponent form such as "1.0", and -float takes any finite number.
Result<PreferenceValue> typedValue(std::string_view flag, std::string_view text) {
    if (flag == "-bool") {
        const std::string word = lowered(text);
        if (word == "true" || word == "yes" || word == "1")
            return PreferenceValue(true);
        if (word == "false" || word == "no" || word == "0")
            return PreferenceValue(false);
        return usage("\"" + std::string(text) + "\" is not a boolean (use true or false).");
    }
    if (flag == "-int") {
        if (auto number = wholeNumber<std::int64_t>(text))
            return PreferenceValue(*number);
        return usage("\"" + std::string(text) + "\" is not a 64-bit integer.");
    }
    if (flag == "-float") {
        if (auto number = finiteNumber(text))
            return PreferenceValue(*number);
        return usage("\"" + std::string(text) + "\" is not a finite number.");
    }
    // Only -string reaches this line, because the caller checks isTypeFlag first. The text is
    // stored verbatim, so "-string 42" stores the text "42".
    return PreferenceValue(std::string(text));
}

// Without a type flag: true/false is a boolean, an integer an integer, any other finite
// number a float, everything else a string.
PreferenceValue inferredValue(std::string_view text) {
    // Unlike -bool, this match is case-sensitive, and "1" becomes an int rather than true.
    // Integers are tried before floats, so "42" is an int and "42.0" a float. "1e3" stops
    // wholeNumber at 'e' and becomes the float 1000, and "9223372036854775808" overflows int64 and
    // becomes a float.
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    if (auto number = wholeNumber<std::int64_t>(text))
        return *number;
    if (auto number = finiteNumber(text))
        return *number;
    return std::string(text);
}

// The type flags that parseDefaults recognises in the position after the key.
bool isTypeFlag(std::string_view word) {
    return word == "-bool" || word == "-int" || word == "-float" || word == "-string";
}

// Parses what follows "defaults": read with zero or one key, delete with exactly one key, or write
// with a key, an optional type flag and exactly one value.
Result<Command> parseDefaults(std::span<const std::string> words) {
    Command command{.kind = Command::Kind::defaults};
    if (words.empty())
        return usage("defaults needs read, write or delete.");
    const std::string_view verb = words[0];
    const auto rest = words.subspan(1);
    // This runs before the verb is checked, so an empty first word after any verb, an unknown verb
    // included, gets the key message.
    if (!rest.empty() && rest[0].empty())
        return usage("The key must not be empty.");

    if (verb == "read") {
        if (rest.size() > 1)
            return usage("defaults read takes at most one key.");
        command.defaults.verb = DefaultsVerb::read;
        if (!rest.empty())
            command.defaults.key = rest[0];
        return command;
    }
    if (verb == "delete") {
        if (rest.size() != 1)
            return usage("defaults delete takes exactly one key.");
        // The designated initializer replaces the whole request, which leaves value unset for a
        // delete.
        command.defaults = {.verb = DefaultsVerb::remove, .key = rest[0]};
        return command;
    }
    if (verb == "write") {
        if (rest.size() < 2)
            return usage("defaults write needs a key and a value.");
        command.defaults = {.verb = DefaultsVerb::write, .key = rest[0]};
        // The flag must come directly after the key and be followed by exactly one value, as in
        // "write scale -float 1.5".
        if (isTypeFlag(rest[1])) {
            if (rest.size() != 3)
                return usage("defaults write " + rest[1] + " needs exactly one value after it.");
            auto value = typedValue(rest[1], rest[2]);
            if (!value)
                return std::unexpected(value.error());
            command.defaults.value = std::move(*value);
            return command;
        }
        if (rest.size() != 2)
            return usage("defaults write takes one value; quote a value that has spaces.");
        // A mistyped flag would otherwise be stored as the text "-integer".
        if (rest[1].starts_with("-") && !finiteNumber(rest[1]))
            return usage("Unknown type flag \"" + rest[1] +
                         "\" (use -bool, -int, -float or -string).");
        // A value starting with '-' reaches this line only if it is a finite number, so "-5" is
        // inferred as an int and "-0.5" as a float.
        command.defaults.value = inferredValue(rest[1]);
        return command;
    }
    return usage("Unknown defaults verb \"" + std::string(verb) +
                 "\" (use read, write or delete).");
}

// The names a shortcut command goes by: its stored name (any case) or the name of the
// command that runs its action.
constexpr std::pair<std::string_view, ShortcutCommand> shortcutCommandAliases[] = {
    {"pin-frontmost", ShortcutCommand::pinFrontmost},
    {"pin-region", ShortcutCommand::pinRegion},
    {"toggle-panels", ShortcutCommand::togglePanels},
    {"temporary-hide", ShortcutCommand::temporaryHide},
    {"toggle-capture", ShortcutCommand::toggleCapture},
    {"close-all", ShortcutCommand::closePanels},
    {"arrange", ShortcutCommand::arrangePanels},
    {"cycle-placement", ShortcutCommand::cyclePlacement},
    {"locate-cursor", ShortcutCommand::locateCursor},
};

// Looks up stored raw names first, ignoring case, and then the aliases; the aliases are compared
// with the lowered name, so "PIN-REGION" also matches. The error lists the raw names in the order
// of allShortcutCommands.
Result<ShortcutCommand> shortcutCommandNamed(std::string_view name) {
    const std::string wanted = lowered(name);
    for (const ShortcutCommand command : allShortcutCommands)
        if (lowered(rawValue(command)) == wanted)
            return command;
    for (const auto& [alias, command] : shortcutCommandAliases)
        if (alias == wanted)
            return command;
    std::string names;
    for (const ShortcutCommand command : allShortcutCommands)
        names += (names.empty() ? "" : ", ") + std::string(rawValue(command));
    return usage("\"" + std::string(name) + "\" is not a shortcut command (use " + names + ").");
}

// Only names that mean nothing are a usage error; keys the command may not have (a key
// without ctrl, alt or super, for example) are refused with the reason where the binding
// is made.
Status checkKeyNames(std::string_view keys, ShortcutCommand command) {
    // Only an unknownName failure is explained here. Success and every other failure reason return
    // an empty Status, and the parsed result is discarded; only the keys text travels on in the
    // request.
    const auto parsed = parseShortcutKeyText(keys, command, "");
    if (parsed || parsed.error().reason != ShortcutKeyTextError::Reason::unknownName)
        return {};
    const std::string& part = parsed.error().part;
    // Whitespace-only text, such as "  ", is reported as empty before the parts are examined.
    if (keys.find_first_not_of(" \t") == std::string_view::npos)
        return usage("The keys must not be empty (for example super+alt+k).");
    // An empty part comes from text such as "super++k".
    if (part.empty())
        return usage("\"" + std::string(keys) + "\" has an empty name between two \"+\".");
    // The part on its own tells a name named once too often from one that does not exist.
    const auto alone = parseShortcutKeyText(part, ShortcutCommand::temporaryHide, "");
    // The offending part is parsed again on its own for temporaryHide, which accepts modifiers
    // alone. If it parses, it is a real modifier name, so the whole text is reported as naming it
    // twice. If it fails only for want of a modifier, it is a key name, so the text is reported as
    // having a second key. Otherwise the name is reported as unknown.
    if (alone)
        return usage("\"" + std::string(keys) + "\" names the modifier " + part + " twice.");
    if (alone.error().reason == ShortcutKeyTextError::Reason::needsModifier)
        return usage("\"" + std::string(keys) + "\" has more than one key besides the modifiers.");
    return usage("\"" + part + "\" is not a key or modifier name (see \"quillet --help\").");
}

// An empty argument list or a bare "list" keeps the default request, whose verb is list.
Result<Command> parseShortcuts(std::span<const std::string> words) {
    Command command{.kind = Command::Kind::shortcuts};
    if (words.empty() || (words.size() == 1 && words[0] == "list"))
        return command;
    const std::string_view verb = words[0];
    const auto rest = words.subspan(1);
    if (verb == "set") {
        if (rest.size() != 2)
            return usage("shortcuts set needs a command and its keys, for example: shortcuts set "
                         "pinFrontmost super+alt+p.");
        auto target = shortcutCommandNamed(rest[0]);
        if (!target)
            return std::unexpected(target.error());
        if (auto names = checkKeyNames(rest[1], *target); !names)
            return std::unexpected(names.error());
        // The keys are kept as typed, not normalised; checkKeyNames only confirmed that every name
        // in them is known.
        command.shortcuts = {.verb = ShortcutsVerb::set, .command = *target, .keys = rest[1]};
        return command;
    }
    if (verb == "clear" || verb == "restore") {
        if (rest.size() != 1)
            return usage("shortcuts " + std::string(verb) + " takes exactly one command.");
        auto target = shortcutCommandNamed(rest[0]);
        if (!target)
            return std::unexpected(target.error());
        command.shortcuts = {.verb =
                                 verb == "clear" ? ShortcutsVerb::clear : ShortcutsVerb::restore,
                             .command = *target};
        return command;
    }
    // A bare "list" has already returned above, so "list" here always has extra words after it.
    if (verb == "list")
        return usage("shortcuts list takes no arguments.");
    return usage("Unknown shortcuts verb \"" + std::string(verb) +
                 "\" (use set, clear or restore, or nothing to list them).");
}

} // namespace

// A digit must come first, so a sign, a space or an empty text gives nullopt. "0x" with no digits
// gives wholeNumber an empty text and fails, and "4294967296" overflows std::uint32_t. The
// comparison with 0u is false for nullopt, so it refuses only a parsed zero: "0x0" and "0" give
// nullopt, while "0X1F" gives 31.
std::optional<std::uint32_t> parseWindowId(std::string_view text) {
    std::optional<std::uint32_t> id;
    if (text.starts_with("0x") || text.starts_with("0X"))
        id = wholeNumber<std::uint32_t>(text.substr(2), 16);
    else if (!text.empty() && text.front() >= '0' && text.front() <= '9')
        id = wholeNumber<std::uint32_t>(text);
    if (id == 0u)
        return std::nullopt;
    return id;
}

// All arguments are checked for UTF-8 before any of them is interpreted, so a bad byte is reported
// as such even in an argument that would otherwise be refused for another reason.
Result<Command> parseCommandLine(std::span<const std::string> arguments) {
    for (const auto& argument : arguments) {
        if (!isUtf8(argument))
            return usage("An argument is not valid UTF-8 text.");
    }
    if (arguments.empty())
        return Command{};

    const std::string_view name = arguments[0];
    const auto rest = arguments.subspan(1);
    if (name == "defaults")
        return parseDefaults(rest);
    if (name == "shortcuts")
        return parseShortcuts(rest);
    // "pins" takes either nothing or exactly "--forget"; any other word, or more than one, is
    // refused.
    if (name == "pins") {
        if (rest.empty())
            return Command{.kind = Command::Kind::pins};
        if (rest.size() == 1 && rest[0] == "--forget")
            return Command{.kind = Command::Kind::pins, .forgetPins = true};
        return usage("pins takes nothing, or --forget.");
    }

    // Wraps the commands that take no further words; the usage error names the command word as the
    // user typed it.
    auto noArguments = [&](Command command) -> Result<Command> {
        if (!rest.empty())
            return usage(std::string(name) + " takes no arguments.");
        return command;
    };
    if (name == "-h" || name == "--help" || name == "help")
        return noArguments(Command{.kind = Command::Kind::help});
    if (name == "--version")
        return noArguments(Command{.kind = Command::Kind::version});
    if (name == "--settings")
        return noArguments(Command{.kind = Command::Kind::showSettings});
    if (name == "stats")
        return noArguments(Command{.kind = Command::Kind::statistics});
    if (name == "check-updates")
        return noArguments(Command{.kind = Command::Kind::checkUpdates});
    if (name == "onboarding")
        return noArguments(Command{.kind = Command::Kind::showOnboarding});
    // Exactly one window id is required; parseWindowId decides what counts as one.
    if (name == "pin-window") {
        if (rest.size() != 1)
            return usage("pin-window needs one window id.");
        if (auto id = parseWindowId(rest[0]))
            return Command{.kind = Command::Kind::pinWindow, .windowId = *id};
        return usage("\"" + rest[0] +
                     "\" is not a window id (use a decimal number or 0x followed by hex digits).");
    }
    // The action commands are tried last, so the names handled above take precedence over any
    // table entry.
    for (const auto& command : actionCommands) {
        if (command.name == name)
            return noArguments(Command{.kind = Command::Kind::action,
                                       .action = GlobalShortcutAction{.kind = command.action}});
    }
    // Reached for any first word that no branch or table row recognises, including words that
    // start with '-'.
    return usage("Unknown command \"" + std::string(name) + "\".");
}

// A fixed raw string; it describes the parsers above but is not derived from them, so a change to
// a command needs the matching change here.
std::string commandLineHelp() {
    return R"(Usage: quillet [COMMAND]

Without a command, starts Quillet; if it already runs on this display, says so.

Commands for the Quillet running on this display (started first if none is running):
  pin-frontmost        pin the frontmost window
  pin-window ID        pin the window with this X window id (decimal, or hex as 0x...)
  pin-region           choose a screen region to pin
  toggle-panels        show or hide all mini windows
  toggle-capture       pause or resume the capture of all mini windows
  close-all            close all mini windows
  arrange              line the mini windows up along the placement edge
  cycle-placement      move the placement edge to the next side of the screen
  locate-cursor        show where the pointer is
  dismiss-previews     close the enlarged previews
  --settings           open the settings window
  onboarding           open the guide to Quillet's gestures and permissions
  stats                for each mini window: frames delivered and painted per second,
                       the size frames arrive at and how they are read (shm or plain);
                       while the guide is open, its page and whether its picture plays
  check-updates        ask the release service for a newer release and print what it
                       says: up to date, available (with its version), needs a newer
                       system, no release, or why the check failed (exit status 1)
  pins                 list the open mini windows and those waiting for their window,
                       one a line: state (live or waiting), kind (window, region or
                       display), application and title
  pins --forget        clear the remembered pins, so none come back at the next start;
                       pins still waiting for their window close (needs no running
                       Quillet; open mini windows are remembered again when they change
                       or at quit)

Global shortcuts (changes need no running Quillet; a running one applies them at once):
  shortcuts                               list each shortcut command, its keys and whether
                                          they work (active, not set, held by another
                                          program, ...)
  shortcuts set COMMAND KEYS              give COMMAND these keys, for example
                                          shortcuts set pinFrontmost super+alt+k
                                          shortcuts set temporaryHide ctrl+alt+shift
  shortcuts clear COMMAND                 turn COMMAND's shortcut off
  shortcuts restore COMMAND               give COMMAND its default keys again
      COMMAND: pinFrontmost, pinRegion, togglePanels, temporaryHide, toggleCapture,
      closePanels, arrangePanels, cyclePlacement or locateCursor.
      KEYS: names joined by "+", in any case and order: the modifiers ctrl, alt, shift,
      super (or cmd) and fn, and one key with ctrl, alt or super: a-z, 0-9, f1-f20, space,
      tab, return, backspace, delete, escape, left, right, up, down, home, end, pageup,
      pagedown, or a punctuation key (minus, equal, bracketleft, bracketright, backslash,
      semicolon, apostrophe, comma, period, slash, grave). Modifiers alone only for
      temporaryHide, which hides the mini windows while they are held.

Settings (no display and no running Quillet needed; a running Quillet applies them at once):
  defaults read [KEY]                     print one setting, or all, with their types
  defaults write KEY [TYPE] VALUE         store a setting; TYPE is -bool, -int, -float or
                                          -string; without it true/false is a bool, a whole
                                          number an int, another number a float, anything
                                          else a string
  defaults delete KEY                     remove a setting, so its default applies again

Other:
  -h, --help           show this help
  --version            show the version

Exit status: 0 done, 1 failed, 2 wrong command or argument.
)";
}

} // namespace quillet
