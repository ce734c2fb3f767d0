// `quillet shortcuts` as the running instance carries it out: the dispatcher over the global
// shortcut controller and the fake desktop's keyboard, so what is listed is what the hot keys
// really hold, and a change reaches them at once.
#include "core/cli/ShortcutsCommand.h"
#include "app/cli/CommandDispatcher.h"
#include "app/localization/L10n.h"
#include "app/shortcuts/GlobalShortcutController.h"
#include "core/preferences/AppPreferencesDomain.h"
#include "core/shortcuts/KeyModifiers.h"
#include "core/shortcuts/ShortcutPreferences.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/linux/JsonPreferencesFile.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillet {
namespace {

using C = ShortcutCommand;
using A = GlobalShortcutAction;

// The modifier pair listed as Alt+Super. set accepts "Super+Alt+K" or "super+alt+k", and both are
// stored and shown in this order.
constexpr ModifierFlags altSuper = modifier::option | modifier::command;

// Runs the dispatcher's shortcuts command against a live GlobalShortcutController over the fake
// desktop's hot keys and key monitor. Preferences live in a memory store installed as the app
// domain, so listings and changes are checked against the keys actually held.
class ShortcutsCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // install returns the store it replaces, and TearDown puts it back. English is set so that
        // replies match the English catalog text compared below.
        previous = AppPreferencesDomain::install(store);
        ASSERT_TRUE(store->set("language", std::string("en")));
    }
    void TearDown() override {
        // Stops the controller while this test's store is still installed, then restores the
        // previous store.
        controller.stop();
        AppPreferencesDomain::install(previous);
    }

    CommandReply run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "shortcuts");
        // The command answers at once.
        CommandReply answer{.status = -1};
        // A status of -1 is left if the callback is never called, and that fails every status
        // comparison the tests make.
        dispatcher.dispatch(arguments, [&](CommandReply reply) { answer = std::move(reply); });
        return answer;
    }
    // The line of `quillet shortcuts` for one command.
    std::string listed(C command) {
        // Runs a fresh listing on each call, so the line reflects the bindings as they are now.
        const CommandReply reply = run({});
        EXPECT_EQ(reply.status, ExitStatus::success);
        const std::string name(rawValue(command));
        // Walks the output one line at a time and returns the line that starts with the command's
        // raw name followed by a space.
        for (std::size_t start = 0; start < reply.output.size();) {
            const std::size_t end = reply.output.find('\n', start);
            const std::string line = reply.output.substr(start, end - start);
            if (line.starts_with(name + " "))
                return line;
            start = end + 1;
        }
        ADD_FAILURE() << "no line for " << name << " in:\n" << reply.output;
        return {};
    }
    // Drops leading spaces and collapses each run of spaces into one. A padded row such as
    // "locateCursor   -   Not Set" becomes "locateCursor - Not Set", so rows can be compared
    // without their column padding.
    static std::string squeezed(const std::string& line) {
        std::string result;
        for (char c : line)
            if (c != ' ' || (!result.empty() && result.back() != ' '))
                result += c;
        return result;
    }
    FakeKeyboard& keys() { return desktop.keyboard(); }
    std::vector<A> pressed(KeyCode key, ModifierFlags modifiers) {
        // Returns only the actions that this one press and release triggered.
        actions.clear();
        keys().pressKey(key, modifiers);
        keys().releaseKey(key, modifiers);
        return actions;
    }

    std::shared_ptr<MemoryPreferenceStore> store = std::make_shared<MemoryPreferenceStore>();
    std::shared_ptr<PreferenceStore> previous;
    FakeDesktop desktop;
    // The controller holds raw pointers into platform, which is declared earlier and so outlives
    // it.
    Platform platform = desktop.makePlatform();
    NotificationCenter center;
    std::vector<A> actions;
    CommandReply lastReply;
    GlobalShortcutController controller{platform.hotKeys.get(), platform.keyMonitor.get(),
                                        [this](const A& action) { actions.push_back(action); },
                                        center, [](const std::string&) {}};
    // The dispatcher is given only shortcutStatus, which reads the controller's current status for
    // each command.
    CommandDispatcher dispatcher{CommandDispatcher::Target{
                                     .shortcutStatus = [this](C c) { return controller.status(c); },
                                 },
                                 center};
};

TEST_F(ShortcutsCommandTest, ListsEachCommandWithItsCapsAndWhetherItWorks) {
    // The fake keyboard refuses key 17 with Alt+Super, and the listing shows arrangePanels as held
    // by another program. locateCursor is cleared to show the unset form.
    keys().refuseCombination({17, altSuper});
    controller.start();
    ShortcutPreferences::clear(C::locateCursor, center);

    const CommandReply reply = run({});
    EXPECT_EQ(reply.status, ExitStatus::success);
    EXPECT_EQ(reply.message, "");
    const struct {
        C command;
        std::string line;
    } rows[] = {
        {C::pinFrontmost, "pinFrontmost Alt+Super+P Active"},
        {C::cyclePlacement, "cyclePlacement Ctrl+Alt+Super+D Active"},
        {C::arrangePanels, "arrangePanels Alt+Super+T Held by Another Program"},
        {C::locateCursor, "locateCursor - Not Set"},
        {C::temporaryHide,
         "temporaryHide fn X11 can’t see the fn key, so shortcuts that use fn won’t work."},
    };
    for (const auto& row : rows)
        EXPECT_EQ(squeezed(listed(row.command)), row.line);
    // Nine lines in all; only the rows above are checked word for word.
    EXPECT_EQ(std::ranges::count(reply.output, '\n'), 9) << reply.output;
    // Columns line up: every status starts at the same place.
    EXPECT_EQ(listed(C::pinFrontmost).find("Active"), listed(C::cyclePlacement).find("Active"));
}

TEST_F(ShortcutsCommandTest, SetStoresTheKeysAndTheHotKeyFollowsAtOnce) {
    controller.start();
    // Stores key 40 with the modifiers, and the controller takes up the new keys at once: key 40
    // triggers pinFrontmost and its earlier key 35 no longer does.
    const CommandReply reply = run({"set", "pinFrontmost", "Super+Alt+K"});
    EXPECT_EQ(reply, CommandReply{});
    EXPECT_EQ(ShortcutPreferences::binding(C::pinFrontmost), (ShortcutBinding{40, altSuper, "K"}));
    EXPECT_EQ(pressed(40, altSuper), std::vector<A>{A::pinFrontmost()});
    EXPECT_TRUE(pressed(35, altSuper).empty()) << "the old keys are let go";
    EXPECT_EQ(squeezed(listed(C::pinFrontmost)), "pinFrontmost Alt+Super+K Active");

    // Modifiers alone for temporary hide: held and released through the key monitor.
    EXPECT_EQ(run({"set", "temporaryHide", "ctrl+alt+shift"}), CommandReply{});
    EXPECT_EQ(squeezed(listed(C::temporaryHide)), "temporaryHide Ctrl+Alt+Shift Active");
    actions.clear();
    keys().changeModifiers(modifier::control | modifier::option | modifier::shift);
    keys().changeModifiers(0);
    EXPECT_EQ(actions, (std::vector<A>{A::temporaryHide(true), A::temporaryHide(false)}));
}

TEST_F(ShortcutsCommandTest, RefusalsFailWithTheCatalogsReasonAndChangeNothing) {
    controller.start();
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        // Another command's keys, its default included.
        {{"set", "pinRegion", "alt+super+p"},
         "quillet: Already Used by Another Shortcut: pinFrontmost (Alt+Super+P)\n"},
        {{"set", "pinRegion", "shift+k"}, "quillet: Use a Key Combination: shift+k\n"},
        {{"set", "closePanels", "ctrl+alt"}, "quillet: Use a Key Combination: ctrl+alt\n"},
        {{"set", "pinRegion", "fn+super+k"},
         "quillet: Record fn on its own; combinations can’t include fn: fn+super+k\n"},
    };
    // After each refusal neither command has a stored binding, and pinRegion's default on key 3
    // still fires afterwards.
    for (const auto& c : cases) {
        const CommandReply reply = run(c.arguments);
        EXPECT_EQ(reply.status, ExitStatus::failure) << c.arguments[2];
        EXPECT_EQ(reply.message, c.message);
        EXPECT_FALSE(store->object(ShortcutPreferences::bindingKey(C::pinRegion)));
        EXPECT_FALSE(store->object(ShortcutPreferences::bindingKey(C::closePanels)));
    }
    EXPECT_EQ(pressed(3, altSuper), std::vector<A>{A::pinRegion()});

    // A word that names no key is a usage error, not a failure.
    const CommandReply unknown = run({"set", "pinRegion", "super+hyper"});
    EXPECT_EQ(unknown.status, ExitStatus::usage);
    EXPECT_NE(unknown.message.find("\"hyper\" is not a key"), std::string::npos);
}

TEST_F(ShortcutsCommandTest, ClearLetsTheKeysGoAndRestoreBringsTheDefaultBack) {
    controller.start();
    // The dashed form pin-region is accepted as well as the command's own name.
    EXPECT_EQ(run({"clear", "pin-region"}), CommandReply{});
    EXPECT_TRUE(pressed(3, altSuper).empty());
    EXPECT_EQ(squeezed(listed(C::pinRegion)), "pinRegion - Not Set");

    // Its keys are free now; when the default comes back the earlier command keeps them.
    EXPECT_EQ(run({"set", "closePanels", "alt+super+f"}), CommandReply{});
    // Key 3 with Alt+Super is F, pinRegion's default, now bound to closePanels.
    EXPECT_EQ(pressed(3, altSuper), std::vector<A>{A::closePanels()});
    // Restoring succeeds but reports the collision. pinRegion takes key 3 back, and closePanels
    // keeps its stored keys but is listed as already used.
    const CommandReply restored = run({"restore", "pinRegion"});
    EXPECT_EQ(restored.status, ExitStatus::success);
    EXPECT_EQ(restored.message,
              "quillet: Already Used by Another Shortcut: pinRegion, closePanels (Alt+Super+F)\n"
              "quillet: closePanels (Alt+Super+F): Already Used by Another Shortcut\n");
    EXPECT_EQ(pressed(3, altSuper), std::vector<A>{A::pinRegion()});
    EXPECT_EQ(squeezed(listed(C::closePanels)),
              "closePanels Alt+Super+F Already Used by Another Shortcut");

    // Restoring closePanels returns it to its default on key 13 and removes its stored entry.
    EXPECT_EQ(run({"restore", "closePanels"}), CommandReply{});
    EXPECT_EQ(pressed(13, altSuper), std::vector<A>{A::closePanels()});
    EXPECT_FALSE(store->object(ShortcutPreferences::bindingKey(C::closePanels)));
}

TEST_F(ShortcutsCommandTest, KeysAnotherProgramHoldsAreStoredAndSaidToBeOff) {
    // The fake keyboard refuses key 40 with Alt+Super, so the grab fails. The binding is still
    // stored, and the reply succeeds with the status as its message.
    keys().refuseCombination({40, altSuper});
    controller.start();
    const CommandReply reply = run({"set", "arrangePanels", "super+alt+k"});
    EXPECT_EQ(reply.status, ExitStatus::success);
    EXPECT_EQ(reply.message, "quillet: arrangePanels (Alt+Super+K): Held by Another Program\n");
    EXPECT_EQ(ShortcutPreferences::binding(C::arrangePanels), (ShortcutBinding{40, altSuper, "K"}));
}

// With no Quillet running the command changes the file: no statuses to tell, but what is
// stored is what the program reads at its next start, and a restored collision is still said.
TEST_F(ShortcutsCommandTest, WithNoQuilletRunningTheFileIsChanged) {
    // Each runOnce installs a fresh JsonPreferencesFile on the same path, as a separate run of the
    // command would, and puts the memory store back afterwards.
    test::TemporaryDirectory directory{"quillet-shortcuts"};
    const auto file = directory.path() / "quillet" / "preferences.json";
    auto runOnce = [&](std::vector<std::string> arguments) {
        AppPreferencesDomain::install(
            std::make_shared<JsonPreferencesFile>(file, [](const std::string&) {}));
        ASSERT_TRUE(AppPreferencesDomain::defaults().set("language", std::string("en")));
        arguments.insert(arguments.begin(), "shortcuts");
        // The arguments go through the command-line parser, and ShortcutsCommand runs with no
        // controller, localizing through L10n.
        const auto command = parseCommandLine(arguments);
        ASSERT_TRUE(command);
        NotificationCenter fileCenter;
        lastReply = ShortcutsCommand(fileCenter, [](const LocalizedMessage& text) {
                        return L10n::text(text).toStdString();
                    }).run(command->shortcuts);
        AppPreferencesDomain::install(store);
    };

    runOnce({"set", "closePanels", "super+alt+f"});
    // Fails because the keys would collide with pinRegion's default.
    EXPECT_EQ(lastReply.status, ExitStatus::failure) << "pinRegion's default has these keys";
    runOnce({"clear", "pinRegion"});
    runOnce({"set", "closePanels", "super+alt+f"});
    EXPECT_EQ(lastReply, CommandReply{}) << "pinRegion is cleared and blocks nothing";
    runOnce({"restore", "pinRegion"});
    // Only the collision is reported; with no controller there is no hot-key status line.
    EXPECT_EQ(lastReply.status, ExitStatus::success);
    EXPECT_EQ(lastReply.message,
              "quillet: Already Used by Another Shortcut: pinRegion, closePanels (Alt+Super+F)\n");

    // A new file object reads what the runs wrote: closePanels keeps key 3, and pinRegion is back
    // to its default, which holds the same keys.
    AppPreferencesDomain::install(std::make_shared<JsonPreferencesFile>(file));
    EXPECT_EQ(ShortcutPreferences::binding(C::closePanels), (ShortcutBinding{3, altSuper, "F"}));
    EXPECT_EQ(ShortcutPreferences::binding(C::pinRegion), defaultBinding(C::pinRegion));
    AppPreferencesDomain::install(store);
}

} // namespace
} // namespace quillet
