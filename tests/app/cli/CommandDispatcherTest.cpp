/*
 * Drives CommandDispatcher with argument lists and checks each reply's status, message and output,
 * and which Target operations ran. The fixture's Target records each call as a string in calls.
 * dispatch() checks that nothing ran before the reply, then processes events so queued actions and
 * pin outcomes arrive. The fixture installs an in-memory preference store as the app domain so
 * defaults commands read and write it, and restores the previous store afterwards. Other tests
 * build dispatchers with a single operation set, to show how missing operations and operations
 * that report late are answered.
 */
#include "app/cli/CommandDispatcher.h"

#include "app/cli/CommandLineFrontEnd.h"

#include "core/preferences/AppPreferencesDomain.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillet {
namespace {

using Feature = CommandDispatcher::Feature;

// Returns the name at the integer value of action.kind, so this list must follow the order of
// those kind values; these names are what the cases expect in calls.
std::string describe(GlobalShortcutAction action) {
    static const char* const names[] = {
        "temporaryHide", "pinFrontmost",  "pinRegion",      "togglePanels", "toggleCapture",
        "closePanels",   "arrangePanels", "cyclePlacement", "locateCursor", "dismissPreviews"};
    return names[static_cast<int>(action.kind)];
}

class CommandDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override { previous = AppPreferencesDomain::install(store); }
    void TearDown() override { AppPreferencesDomain::install(previous); }

    // Actions wait for the event loop, so they run after the reply is sent; pins answer once
    // their outcome is known, from the event loop too.
    CommandReply dispatch(std::vector<std::string> arguments) {
        std::vector<CommandReply> replies;
        dispatcher.dispatch(arguments, [&](CommandReply reply) { replies.push_back(reply); });
        // defaults is exempt because it runs at once; deleting the language key calls
        // languageRemoved before the reply.
        if (arguments.empty() || arguments.front() != "defaults") {
            EXPECT_TRUE(calls.empty()) << "ran before the reply: " << calls.front();
        }
        // Queued actions and pins run here, and each fixture pin answers through its done
        // callback.
        QCoreApplication::processEvents();
        EXPECT_EQ(replies.size(), 1u) << "answered once";
        // A missing reply yields status -1, which matches no case, so the test fails on the status
        // as well as on the count.
        return replies.empty() ? CommandReply{.status = -1} : replies.front();
    }

    std::vector<std::string> calls;
    // What the pins report; nothing means done.
    Status pinOutcome;
    NotificationCenter center;
    // showOnboarding and checkForUpdates are left unset, so this dispatcher answers those commands
    // as not available.
    CommandDispatcher dispatcher{
        CommandDispatcher::Target{
            .handleGlobalShortcut =
                [this](GlobalShortcutAction a) { calls.push_back(describe(a)); },
            .pinWindow =
                [this](WindowId id, CommandDispatcher::Outcome done) {
                    calls.push_back("pin " + std::to_string(id));
                    done(pinOutcome);
                },
            .pinFrontmostWindow =
                [this](CommandDispatcher::Outcome done) {
                    calls.emplace_back("pinFrontmost");
                    done(pinOutcome);
                },
            .showSettings = [this] { calls.emplace_back("settings"); },
            .languageRemoved = [this] { calls.emplace_back("language removed"); },
            .statistics = [] { return std::string("the mini windows' figures\n"); },
        },
        center};
    std::shared_ptr<MemoryPreferenceStore> store = std::make_shared<MemoryPreferenceStore>();
    std::shared_ptr<PreferenceStore> previous;
};

struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> calls;
    int status;
    std::string message; // a part of the message; empty when there must be none
};

TEST_F(CommandDispatcherTest, EachCommandReachesItsOperationOrSaysWhyNot) {
    // Hex ids are read as numbers: 0x1a00007 is 16777216 + 10485760 + 7 = 27262983. Status 2 marks
    // a misused command line and 1 an operation that cannot run. "0x" has no digits, so it is a
    // usage error that points to --help. No arguments at all succeeds, but says an instance is
    // already running.
    const std::vector<Case> cases = {
        {{"pin-frontmost"}, {"pinFrontmost"}, 0, ""},
        {{"toggle-panels"}, {"togglePanels"}, 0, ""},
        {{"toggle-capture"}, {"toggleCapture"}, 0, ""},
        {{"close-all"}, {"closePanels"}, 0, ""},
        {{"cycle-placement"}, {"cyclePlacement"}, 0, ""},
        {{"pin-window", "0x1a00007"}, {"pin 27262983"}, 0, ""},
        {{"pin-window", "12"}, {"pin 12"}, 0, ""},
        {{"pin-region"}, {}, 1, "quillet: region selection is not available in this version"},
        {{"arrange"}, {}, 1, "quillet: arranging mini windows is not available in this version"},
        {{"locate-cursor"}, {}, 1, "quillet: the pointer locator is not available"},
        {{"dismiss-previews"}, {}, 1, "quillet: previews are not available"},
        {{"--settings"}, {}, 1, "quillet: the settings window is not available"},
        {{"stats", "all"}, {}, 2, "takes no arguments"},
        {{}, {}, 0, "quillet: Quillet is already running"},
        {{"bogus"}, {}, 2, "Unknown command \"bogus\""},
        {{"pin-window", "0x"}, {}, 2, "--help"},
        {{"toggle-capture", "twice"}, {}, 2, "takes no arguments"},
    };
    for (const auto& c : cases) {
        const std::string command = c.arguments.empty() ? "(none)" : c.arguments.front();
        const CommandReply reply = dispatch(c.arguments);
        EXPECT_EQ(reply.status, c.status) << command;
        EXPECT_EQ(calls, c.calls) << command;
        if (c.message.empty())
            EXPECT_EQ(reply.message, "") << command;
        else
            EXPECT_NE(reply.message.find(c.message), std::string::npos)
                << command << ": " << reply.message;
        // Every message, when there is one, starts with the program name prefix.
        EXPECT_TRUE(reply.message.empty() || reply.message.starts_with("quillet: ")) << command;
        calls.clear();
    }
}

TEST_F(CommandDispatcherTest, AFeatureMarkedAvailableRunsAndCanBeWithdrawn) {
    const std::vector<std::pair<Feature, Case>> cases = {
        {Feature::regionSelection, {{"pin-region"}, {"pinRegion"}, 0, ""}},
        {Feature::arrangement, {{"arrange"}, {"arrangePanels"}, 0, ""}},
        {Feature::cursorLocator, {{"locate-cursor"}, {"locateCursor"}, 0, ""}},
        {Feature::previews, {{"dismiss-previews"}, {"dismissPreviews"}, 0, ""}},
        {Feature::settingsWindow, {{"--settings"}, {"settings"}, 0, ""}},
    };
    // Marking a feature available makes its command run with an empty reply; withdrawing it turns
    // the same command into a failure with nothing called.
    for (const auto& [feature, c] : cases) {
        dispatcher.setAvailable(feature, true);
        EXPECT_TRUE(dispatcher.isAvailable(feature));
        const CommandReply reply = dispatch(c.arguments);
        EXPECT_EQ(reply, CommandReply{}) << c.arguments.front();
        EXPECT_EQ(calls, c.calls);
        calls.clear();

        dispatcher.setAvailable(feature, false);
        EXPECT_EQ(dispatch(c.arguments).status, ExitStatus::failure) << c.arguments.front();
        EXPECT_TRUE(calls.empty());
    }
}

TEST_F(CommandDispatcherTest, DefaultsRunAgainstTheInstancesOwnDomain) {
    // The text "24" is stored in the installed store as a 64-bit integer and is read back together
    // with its type.
    EXPECT_EQ(dispatch({"defaults", "write", "captureFrameRate", "24"}), CommandReply{});
    EXPECT_EQ(store->object("captureFrameRate"), PreferenceValue(std::int64_t{24}));
    EXPECT_EQ(dispatch({"defaults", "read", "captureFrameRate"}).output, "24 (int)\n");

    // Deleting the language key is reported to the Target through languageRemoved.
    ASSERT_TRUE(store->set("language", std::string("fr")));
    EXPECT_EQ(dispatch({"defaults", "delete", "language"}).status, ExitStatus::success);
    EXPECT_EQ(calls, std::vector<std::string>{"language removed"});
}

// stats puts the text from Target::statistics into the reply itself and runs no operation.
TEST_F(CommandDispatcherTest, StatsAnswersWithTheFiguresAtOnce) {
    EXPECT_EQ(dispatch({"stats"}), CommandReply{.output = "the mini windows' figures\n"});
    EXPECT_TRUE(calls.empty());
}

TEST_F(CommandDispatcherTest, HelpAndVersionAnswerWithText) {
    const CommandReply help = dispatch({"--help"});
    EXPECT_EQ(help.status, ExitStatus::success);
    EXPECT_NE(help.output.find("pin-window ID"), std::string::npos);
    const CommandReply version = dispatch({"--version"});
    EXPECT_EQ(version.output, CommandDispatcher::versionText() + "\n");
    EXPECT_TRUE(version.output.starts_with("Quillet "));
}

// A failing outcome gives status failure, and each line of its reason gets its own "quillet: "
// prefix and newline; the pin still runs exactly once.
TEST_F(CommandDispatcherTest, PinsAnswerWithTheirOutcomeAndEachLineOfTheReason) {
    pinOutcome = fail(ErrorCode::unavailable, "Quillet can't capture windows\nNo Composite.");
    for (const auto& arguments : {std::vector<std::string>{"pin-window", "0x10"},
                                  std::vector<std::string>{"pin-frontmost"}}) {
        const CommandReply refused = dispatch(arguments);
        EXPECT_EQ(refused.status, ExitStatus::failure) << arguments.front();
        EXPECT_EQ(refused.message,
                  "quillet: Quillet can't capture windows\nquillet: No Composite.\n");
        EXPECT_EQ(refused.output, "");
        EXPECT_EQ(calls.size(), 1u);
        calls.clear();
    }
}

// An operation that reports later keeps the caller waiting until it does, and then answers.
TEST_F(CommandDispatcherTest, APinThatReportsLaterIsAnsweredThen) {
    // Keeps the done callback instead of calling it, so the pin stays open until the test reports.
    CommandDispatcher::Outcome pending;
    CommandDispatcher later(
        CommandDispatcher::Target{
            .pinWindow = [&](WindowId, CommandDispatcher::Outcome done) { pending = done; },
        },
        center);
    std::vector<CommandReply> replies;
    later.dispatch(std::vector<std::string>{"pin-window", "5"},
                   [&](CommandReply reply) { replies.push_back(reply); });
    QCoreApplication::processEvents();
    ASSERT_TRUE(pending) << "the pin did not start";
    EXPECT_TRUE(replies.empty()) << "answered before the pin reported";
    // Reporting answers at once, without another pass of the event loop.
    pending(fail(ErrorCode::notFound, "no managed window on screen has the id 0x5"));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0], (CommandReply{.status = ExitStatus::failure,
                                        .message = "quillet: no managed window on screen has the "
                                                   "id 0x5\n"}));
}

// Without showOnboarding the command fails. With it, the empty reply comes first and the guide
// opens only when events are processed.
TEST_F(CommandDispatcherTest, OnboardingOpensTheGuideFromTheEventLoopOrSaysItIsMissing) {
    EXPECT_EQ(dispatch({"onboarding"}),
              (CommandReply{.status = ExitStatus::failure,
                            .message = "quillet: the guide is not available in this version\n"}));

    int shown = 0;
    CommandDispatcher withGuide(CommandDispatcher::Target{.showOnboarding = [&] { ++shown; }},
                                center);
    std::vector<CommandReply> replies;
    withGuide.dispatch(std::vector<std::string>{"onboarding"},
                       [&](CommandReply reply) { replies.push_back(reply); });
    EXPECT_EQ(replies, std::vector<CommandReply>{CommandReply{}});
    EXPECT_EQ(shown, 0) << "opened before the reply was on its way";
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 1);
}

TEST_F(CommandDispatcherTest, CheckUpdatesAnswersWhenTheCheckHasEndedOrSaysItIsMissing) {
    EXPECT_EQ(dispatch({"check-updates"}),
              (CommandReply{.status = ExitStatus::failure,
                            .message = "quillet: checking for updates is not available in this "
                                       "version\n"}));

    // check-updates hands its reply callback to Target::checkForUpdates, but only from the event
    // loop; the check answers through it when it ends.
    CommandDispatcher::Reply pending;
    CommandDispatcher withUpdates(
        CommandDispatcher::Target{
            .checkForUpdates = [&](CommandDispatcher::Reply reply) { pending = reply; },
        },
        center);
    std::vector<CommandReply> replies;
    withUpdates.dispatch(std::vector<std::string>{"check-updates"},
                         [&](CommandReply reply) { replies.push_back(reply); });
    EXPECT_FALSE(pending) << "started before the reply was on its way";
    QCoreApplication::processEvents();
    ASSERT_TRUE(pending);
    EXPECT_TRUE(replies.empty());
    // Whatever the check passes on becomes the caller's reply unchanged.
    pending(CommandReply{.output = "Quillet 9.0.0 is available\n"});
    EXPECT_EQ(replies,
              std::vector<CommandReply>{CommandReply{.output = "Quillet 9.0.0 is available\n"}});
}

// runInitialCommand returns true when it answered the command itself. An empty Command has nothing
// to run. --settings is answered as a failure while the window is unavailable, and left to the
// launch sequence once it is available.
TEST_F(CommandDispatcherTest, TheCommandAnInstanceStartedWithRunsUnlessLaunchHandlesIt) {
    std::vector<CommandReply> replies;
    const auto collect = [&](CommandReply reply) { replies.push_back(reply); };
    EXPECT_FALSE(CommandLineFrontEnd::runInitialCommand(dispatcher, Command{}, collect));

    const Command settings{.kind = Command::Kind::showSettings};
    EXPECT_TRUE(CommandLineFrontEnd::runInitialCommand(dispatcher, settings, collect));
    ASSERT_EQ(replies.size(), 1u) << "--settings at start said nothing about the missing window";
    EXPECT_EQ(replies[0].status, ExitStatus::failure);
    dispatcher.setAvailable(Feature::settingsWindow, true);
    EXPECT_FALSE(CommandLineFrontEnd::runInitialCommand(dispatcher, settings, collect))
        << "the launch sequence opens the settings window itself";

    replies.clear();
    const Command pin{.kind = Command::Kind::pinWindow, .windowId = 77};
    // A pin at start goes through the dispatcher, so it is called only after events are processed,
    // and then answers with an empty reply.
    EXPECT_TRUE(CommandLineFrontEnd::runInitialCommand(dispatcher, pin, collect));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, std::vector<std::string>{"pin 77"});
    EXPECT_EQ(replies, std::vector<CommandReply>{CommandReply{}});
}

} // namespace
} // namespace quillet
