#include "core/cli/CommandLine.h"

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

std::unexpected<Error> usage(std::string description) {
    return fail(ErrorCode::invalidData, std::move(description));
}

bool isUtf8(std::string_view text) {
    try {
        (void)nlohmann::json(std::string(text)).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

template <class Number> std::optional<Number> wholeNumber(std::string_view text, int base = 10) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> finiteNumber(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string lowered(std::string_view text) {
    std::string result(text);
    std::ranges::transform(result, result.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return result;
}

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
    return PreferenceValue(std::string(text));
}

// Without a type flag: true/false is a boolean, an integer an integer, any other finite
// number a float, everything else a string.
PreferenceValue inferredValue(std::string_view text) {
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

bool isTypeFlag(std::string_view word) {
    return word == "-bool" || word == "-int" || word == "-float" || word == "-string";
}

Result<Command> parseDefaults(std::span<const std::string> words) {
    Command command{.kind = Command::Kind::defaults};
    if (words.empty())
        return usage("defaults needs read, write or delete.");
    const std::string_view verb = words[0];
    const auto rest = words.subspan(1);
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
        command.defaults = {.verb = DefaultsVerb::remove, .key = rest[0]};
        return command;
    }
    if (verb == "write") {
        if (rest.size() < 2)
            return usage("defaults write needs a key and a value.");
        command.defaults = {.verb = DefaultsVerb::write, .key = rest[0]};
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
        command.defaults.value = inferredValue(rest[1]);
        return command;
    }
    return usage("Unknown defaults verb \"" + std::string(verb) +
                 "\" (use read, write or delete).");
}

} // namespace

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
    if (name == "pin-window") {
        if (rest.size() != 1)
            return usage("pin-window needs one window id.");
        if (auto id = parseWindowId(rest[0]))
            return Command{.kind = Command::Kind::pinWindow, .windowId = *id};
        return usage("\"" + rest[0] +
                     "\" is not a window id (use a decimal number or 0x followed by hex digits).");
    }
    for (const auto& command : actionCommands) {
        if (command.name == name)
            return noArguments(Command{.kind = Command::Kind::action,
                                       .action = GlobalShortcutAction{.kind = command.action}});
    }
    return usage("Unknown command \"" + std::string(name) + "\".");
}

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
  stats                for each mini window: frames delivered and painted per second,
                       the size frames arrive at and how they are read (shm or plain)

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
