/*
 * Checks parseCommandLine against the arguments that follow the program name, and checks
 * commandLineHelp against the parser. Good inputs must parse to an exact Command, and bad ones
 * must fail with ErrorCode::invalidData and a description; for shortcuts, the description must
 * name the fault. The last test parses each command word listed in the help, so the help cannot
 * list a command the parser refuses, and no action can be left without a command.
 */
#include "core/cli/CommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace quillet {
namespace {

using Kind = GlobalShortcutAction::Kind;

// An action command carries only the action's kind, and every other Command field is left at its
// default, so the equality checks also require the parser to leave those fields untouched.
Command action(Kind kind) {
    return Command{.kind = Command::Kind::action, .action = GlobalShortcutAction{.kind = kind}};
}

// A pin command carrying the window id as an unsigned 32-bit number.
Command pin(std::uint32_t id) {
    return Command{.kind = Command::Kind::pinWindow, .windowId = id};
}

// Key and value default to absent, as a bare read expects.
Command defaults(DefaultsVerb verb, std::optional<std::string> key = std::nullopt,
                 std::optional<PreferenceValue> value = std::nullopt) {
    return Command{.kind = Command::Kind::defaults,
                   .defaults = DefaultsRequest{.verb = verb, .key = key, .value = value}};
}

struct GoodCase {
    std::vector<std::string> arguments;
    Command expected;
};

// No arguments parse to a default Command. A window id is decimal, or hex with a 0x or 0X prefix;
// leading zeros stay decimal, so 007 is 7, and 4294967295 or 0xffffffff, the largest 32-bit value,
// still fits.
TEST(CommandLineTest, ParsesEveryCommandAndItsArguments) {
    using V = PreferenceValue;
    // Without a type flag, true and false become booleans, whole numbers 64-bit integers and
    // decimals or exponents doubles; anything else, including TRUE, 0x10, inf, nan and the empty
    // string, is a string. A whole number too large for 64 bits, such as 99999999999999999999,
    // becomes the double 1e20. With a flag, -bool takes YES, no or 1, and -string keeps its value
    // as is, even one that looks like a flag.
    const std::vector<GoodCase> cases = {
        {{}, Command{}},
        {{"--help"}, Command{.kind = Command::Kind::help}},
        {{"-h"}, Command{.kind = Command::Kind::help}},
        {{"--version"}, Command{.kind = Command::Kind::version}},
        {{"--settings"}, Command{.kind = Command::Kind::showSettings}},
        {{"stats"}, Command{.kind = Command::Kind::statistics}},
        {{"check-updates"}, Command{.kind = Command::Kind::checkUpdates}},
        {{"onboarding"}, Command{.kind = Command::Kind::showOnboarding}},
        {{"pins"}, Command{.kind = Command::Kind::pins}},
        {{"pins", "--forget"}, Command{.kind = Command::Kind::pins, .forgetPins = true}},
        {{"pin-frontmost"}, action(Kind::pinFrontmost)},
        {{"pin-region"}, action(Kind::pinRegion)},
        {{"toggle-panels"}, action(Kind::togglePanels)},
        {{"toggle-capture"}, action(Kind::toggleCapture)},
        {{"close-all"}, action(Kind::closePanels)},
        {{"arrange"}, action(Kind::arrangePanels)},
        {{"cycle-placement"}, action(Kind::cyclePlacement)},
        {{"locate-cursor"}, action(Kind::locateCursor)},
        {{"dismiss-previews"}, action(Kind::dismissPreviews)},
        {{"pin-window", "42"}, pin(42)},
        {{"pin-window", "0x1a00007"}, pin(0x1a00007)},
        {{"pin-window", "0X1A00007"}, pin(0x1a00007)},
        {{"pin-window", "4294967295"}, pin(0xffffffff)},
        {{"pin-window", "0xffffffff"}, pin(0xffffffff)},
        {{"pin-window", "007"}, pin(7)},
        {{"defaults", "read"}, defaults(DefaultsVerb::read)},
        {{"defaults", "read", "captureFrameRate"},
         defaults(DefaultsVerb::read, "captureFrameRate")},
        {{"defaults", "delete", "language"}, defaults(DefaultsVerb::remove, "language")},
        // Without a type flag the value's form decides its type.
        {{"defaults", "write", "k", "true"}, defaults(DefaultsVerb::write, "k", V(true))},
        {{"defaults", "write", "k", "false"}, defaults(DefaultsVerb::write, "k", V(false))},
        {{"defaults", "write", "k", "24"}, defaults(DefaultsVerb::write, "k", V(std::int64_t{24}))},
        {{"defaults", "write", "k", "-5"}, defaults(DefaultsVerb::write, "k", V(std::int64_t{-5}))},
        {{"defaults", "write", "k", "0.5"}, defaults(DefaultsVerb::write, "k", V(0.5))},
        {{"defaults", "write", "k", "-2.5"}, defaults(DefaultsVerb::write, "k", V(-2.5))},
        {{"defaults", "write", "k", "1e3"}, defaults(DefaultsVerb::write, "k", V(1000.0))},
        {{"defaults", "write", "k", "99999999999999999999"},
         defaults(DefaultsVerb::write, "k", V(1e20))},
        {{"defaults", "write", "k", "右"},
         defaults(DefaultsVerb::write, "k", V(std::string("右")))},
        {{"defaults", "write", "k", "TRUE"},
         defaults(DefaultsVerb::write, "k", V(std::string("TRUE")))},
        {{"defaults", "write", "k", "0x10"},
         defaults(DefaultsVerb::write, "k", V(std::string("0x10")))},
        {{"defaults", "write", "k", "inf"},
         defaults(DefaultsVerb::write, "k", V(std::string("inf")))},
        {{"defaults", "write", "k", "nan"},
         defaults(DefaultsVerb::write, "k", V(std::string("nan")))},
        {{"defaults", "write", "k", ""}, defaults(DefaultsVerb::write, "k", V(std::string()))},
        {{"defaults", "write", "k", "a b"},
         defaults(DefaultsVerb::write, "k", V(std::string("a b")))},
        // A type flag decides instead.
        {{"defaults", "write", "k", "-bool", "YES"}, defaults(DefaultsVerb::write, "k", V(true))},
        {{"defaults", "write", "k", "-bool", "no"}, defaults(DefaultsVerb::write, "k", V(false))},
        {{"defaults", "write", "k", "-bool", "1"}, defaults(DefaultsVerb::write, "k", V(true))},
        {{"defaults", "write", "k", "-int", "-7"},
         defaults(DefaultsVerb::write, "k", V(std::int64_t{-7}))},
        {{"defaults", "write", "k", "-float", "2"}, defaults(DefaultsVerb::write, "k", V(2.0))},
        {{"defaults", "write", "k", "-string", "42"},
         defaults(DefaultsVerb::write, "k", V(std::string("42")))},
        {{"defaults", "write", "k", "-string", "-bool"},
         defaults(DefaultsVerb::write, "k", V(std::string("-bool")))},
    };
    for (const auto& c : cases) {
        // The arguments are joined into a line only to name the failing case.
        std::string line;
        for (const auto& argument : c.arguments)
            line += " " + argument;
        const auto parsed = parseCommandLine(c.arguments);
        // parsed holds either a Command or an error with a description, shown here when a good
        // case is refused.
        ASSERT_TRUE(parsed) << "quillet" << line << ": " << parsed.error().description;
        EXPECT_EQ(*parsed, c.expected) << "quillet" << line;
    }
}

TEST(CommandLineTest, RefusesWrongCommandsAndArgumentsAsUsageErrors) {
    // Commands match exactly and take no extra words. A window id must be nonzero, with no sign,
    // space, fraction or other prefix, and 4294967296 or 0x100000000 is one past 32 bits. With
    // -int or -float, a value that does not fit the type is refused, including nan, inf, a comma
    // decimal and an integer past 64 bits, though without a flag these would parse. Empty keys,
    // arguments that are not valid UTF-8 and the unknown flag -integer are refused too.
    const std::vector<std::vector<std::string>> cases = {
        {"bogus"},
        {"Toggle-Capture"},
        {"toggle-capture", "now"},
        {"--settings", "general"},
        {"stats", "now"},
        {"check-updates", "now"},
        {"check-update"},
        {"onboarding", "0"},
        {"pins", "forget"},
        {"pins", "--forget", "--forget"},
        {"pins", "--list"},
        {"--help", "pin-window"},
        {"temporary-hide"},
        {"pin-window"},
        {"pin-window", "1", "2"},
        {"pin-window", "0"},
        {"pin-window", "0x0"},
        {"pin-window", "-1"},
        {"pin-window", "+5"},
        {"pin-window", " 5"},
        {"pin-window", "5 "},
        {"pin-window", "1.5"},
        {"pin-window", "0x"},
        {"pin-window", "0x1g"},
        {"pin-window", "0b101"},
        {"pin-window", "4294967296"},
        {"pin-window", "0x100000000"},
        {"pin-window", "window"},
        {"defaults"},
        {"defaults", "frob"},
        {"defaults", "read", "a", "b"},
        {"defaults", "read", ""},
        {"defaults", "delete"},
        {"defaults", "delete", "a", "b"},
        {"defaults", "write", "k"},
        {"defaults", "write", "", "v"},
        {"defaults", "write", "k", "a", "b"},
        {"defaults", "write", "k", "-integer"},
        {"defaults", "write", "k", "-integer", "5"},
        {"defaults", "write", "k", "-int"},
        {"defaults", "write", "k", "-int", "x"},
        {"defaults", "write", "k", "-int", "1.5"},
        {"defaults", "write", "k", "-int", "99999999999999999999"},
        {"defaults", "write", "k", "-int", "1", "2"},
        {"defaults", "write", "k", "-float", "nan"},
        {"defaults", "write", "k", "-float", "inf"},
        {"defaults", "write", "k", "-float", "1,5"},
        {"defaults", "write", "k", "-bool", "maybe"},
        {"defaults", "write", "k\xff", "v"},
        {"pin-window", "\xc3"},
    };
    for (const auto& arguments : cases) {
        std::string line;
        for (const auto& argument : arguments)
            line += " " + argument;
        const auto parsed = parseCommandLine(arguments);
        ASSERT_FALSE(parsed) << "quillet" << line << " was accepted";
        // Every refusal is a usage error of this one code, never another kind of failure.
        EXPECT_EQ(parsed.error().code, ErrorCode::invalidData) << "quillet" << line;
        EXPECT_FALSE(parsed.error().description.empty()) << "quillet" << line;
    }
}

// The command and keys default so that a list request compares equal to what the parser builds for
// one.
Command shortcuts(ShortcutsVerb verb, ShortcutCommand command = ShortcutCommand::pinFrontmost,
                  std::string keys = {}) {
    return Command{.kind = Command::Kind::shortcuts,
                   .shortcuts = ShortcutsRequest{.verb = verb, .command = command, .keys = keys}};
}

// A command name is accepted as stored, without regard to case as PINREGION shows, or in its
// command-line form such as close-all; temporary-hide is a shortcut name here, though the same
// word is refused as a command.
TEST(CommandLineTest, ShortcutsListsAndChangesByStoredOrCommandName) {
    using V = ShortcutsVerb;
    using C = ShortcutCommand;
    const std::vector<GoodCase> cases = {
        {{"shortcuts"}, shortcuts(V::list)},
        {{"shortcuts", "list"}, shortcuts(V::list)},
        {{"shortcuts", "set", "pinFrontmost", "super+alt+k"},
         shortcuts(V::set, C::pinFrontmost, "super+alt+k")},
        {{"shortcuts", "set", "PINREGION", "Ctrl+Shift+F5"},
         shortcuts(V::set, C::pinRegion, "Ctrl+Shift+F5")},
        {{"shortcuts", "set", "temporary-hide", "ctrl+alt+shift"},
         shortcuts(V::set, C::temporaryHide, "ctrl+alt+shift")},
        {{"shortcuts", "set", "close-all", "super+alt+q"},
         shortcuts(V::set, C::closePanels, "super+alt+q")},
        // Names are checked here, the rules for keys where the binding is made.
        {{"shortcuts", "set", "arrange", "shift+k"},
         shortcuts(V::set, C::arrangePanels, "shift+k")},
        {{"shortcuts", "set", "arrangePanels", "ctrl+alt"},
         shortcuts(V::set, C::arrangePanels, "ctrl+alt")},
        {{"shortcuts", "clear", "locateCursor"}, shortcuts(V::clear, C::locateCursor)},
        {{"shortcuts", "restore", "cycle-placement"}, shortcuts(V::restore, C::cyclePlacement)},
    };
    for (const auto& c : cases) {
        const auto parsed = parseCommandLine(c.arguments);
        ASSERT_TRUE(parsed) << c.arguments.back() << ": " << parsed.error().description;
        EXPECT_EQ(*parsed, c.expected) << c.arguments.back();
    }
    EXPECT_TRUE(shortcuts(V::list).needsInstance()) << "the statuses are the instance's";
    EXPECT_TRUE(Command{.kind = Command::Kind::showOnboarding}.needsInstance())
        << "the guide is the running instance's window";
    EXPECT_FALSE(shortcuts(V::set).needsInstance()) << "a change is made like a defaults write";
}

TEST(CommandLineTest, ShortcutsUsageErrorsNameWhatIsWrong) {
    // Each case pairs arguments with a part that the error description must contain. Keys are
    // split on plus: an empty part, an unknown key name, a modifier named twice under any of its
    // names (such as ctrl and control) or two non-modifier keys each fail. dismiss-previews is
    // refused because it has no shortcut.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"shortcuts", "frob"}, "Unknown shortcuts verb \"frob\""},
        {{"shortcuts", "list", "all"}, "takes no arguments"},
        {{"shortcuts", "set", "pinFrontmost"}, "needs a command and its keys"},
        {{"shortcuts", "set", "pinFrontmost", "super", "alt+k"}, "needs a command and its keys"},
        {{"shortcuts", "clear"}, "takes exactly one command"},
        {{"shortcuts", "restore", "a", "b"}, "takes exactly one command"},
        {{"shortcuts", "clear", "pinFront"}, "\"pinFront\" is not a shortcut command"},
        {{"shortcuts", "set", "dismiss-previews", "super+k"}, "is not a shortcut command"},
        {{"shortcuts", "set", "pinFrontmost", ""}, "must not be empty"},
        {{"shortcuts", "set", "pinFrontmost", "  "}, "must not be empty"},
        {{"shortcuts", "set", "pinFrontmost", "super++k"}, "empty name"},
        {{"shortcuts", "set", "pinFrontmost", "super+alt+"}, "empty name"},
        {{"shortcuts", "set", "pinFrontmost", "super+hyper+k"}, "\"hyper\" is not a key"},
        {{"shortcuts", "set", "pinFrontmost", "super+alt+plus"}, "\"plus\" is not a key"},
        {{"shortcuts", "set", "pinFrontmost", "alt+super+Alt+k"}, "names the modifier Alt twice"},
        {{"shortcuts", "set", "pinFrontmost", "ctrl+control+k"}, "twice"},
        {{"shortcuts", "set", "pinFrontmost", "super+k+k"}, "more than one key"},
        {{"shortcuts", "set", "pinFrontmost", "super+k+j"}, "more than one key"},
    };
    for (const auto& [arguments, part] : cases) {
        const auto parsed = parseCommandLine(arguments);
        ASSERT_FALSE(parsed) << arguments.back() << " was accepted";
        EXPECT_EQ(parsed.error().code, ErrorCode::invalidData) << arguments.back();
        // Only a substring is checked, so the rest of the description may be worded in any way.
        EXPECT_NE(parsed.error().description.find(part), std::string::npos)
            << arguments.back() << ": " << parsed.error().description;
    }
}

TEST(CommandLineTest, HelpNamesACommandForEveryActionACommandCanAsk) {
    const std::string help = commandLineHelp();
    std::vector<Kind> reached;
    std::size_t lineStart = 0;
    // Walks the help line by line; when no newline follows the last line, find gives npos, substr
    // takes the rest and the walk ends.
    while (lineStart < help.size()) {
        const std::size_t lineEnd = help.find('\n', lineStart);
        const std::string line = help.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd == std::string::npos ? help.size() : lineEnd + 1;
        // Only lines indented by exactly two spaces are taken as command entries; more deeply
        // indented lines are skipped.
        if (!line.starts_with("  ") || line.starts_with("   "))
            continue;
        // The word runs to the next space; when there is none, find gives npos, npos minus 2 still
        // reaches past the end, and substr takes the rest of the line.
        const std::string word = line.substr(2, line.find(' ', 2) - 2);
        std::vector<std::string> arguments{word};
        // pin-window needs an id to parse, so 1 is supplied.
        if (word == "pin-window")
            arguments.emplace_back("1");
        // The help entry, which starts with "-h,", and defaults are skipped, since defaults alone
        // is refused without a verb.
        if (word.starts_with("-h,") || word == "defaults")
            continue;
        const auto parsed = parseCommandLine(arguments);
        ASSERT_TRUE(parsed) << "the help lists \"" << word << "\", which does not parse";
        // Only action commands count toward the check that every action is reachable.
        if (parsed->kind == Command::Kind::action)
            reached.push_back(parsed->action.kind);
    }
    // Every action except the held temporary hide, which no command can express.
    for (Kind kind : {Kind::pinFrontmost, Kind::pinRegion, Kind::togglePanels, Kind::toggleCapture,
                      Kind::closePanels, Kind::arrangePanels, Kind::cyclePlacement,
                      Kind::locateCursor, Kind::dismissPreviews})
        EXPECT_NE(std::ranges::find(reached, kind), reached.end())
            << "no command in the help reaches action " << static_cast<int>(kind);
}

} // namespace
} // namespace quillet
