// What `quillet check-updates` prints for each way a check can end.
#include "core/cli/UpdateCheckReply.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

const ValidatedRelease replyRelease{
    "9.0", "6.1", "x86_64",
    "https://releases.quillet.app/v1/releases/quillet-linux/download?architecture=x86_64"};

// The key and its text arguments, with a line break inside, so that the test sees which
// message went where and that every line of a failure gets its prefix.
std::string keyAndArguments(const LocalizedMessage& shown) {
    std::string text(rawValue(shown.key));
    for (const MessageArgument& argument : shown.arguments)
        if (argument.kind() == MessageArgumentKind::version ||
            argument.kind() == MessageArgumentKind::publicText)
            text += " " + argument.text();
    return text + "\n(end)";
}

UpdateCheckFacts replyFacts(UpdateState state, std::optional<ValidatedRelease> offer = {}) {
    UpdateCheckFacts facts;
    facts.snapshot.state = state;
    facts.snapshot.release = offer;
    facts.availableRelease = offer;
    facts.runningVersion = "1.2.0";
    return facts;
}

TEST(UpdateCheckReplyTest, FindingsGoToStandardOutputAndFailuresExitOne) {
    const auto shown = [](const UpdateCheckFacts& facts) {
        const UpdateCheckPresentation presentation = presentUpdateCheck(facts);
        std::string text = keyAndArguments(presentation.title) + "\n";
        for (const LocalizedMessage& line : presentation.detail)
            text += keyAndArguments(line) + "\n";
        return text;
    };
    for (const UpdateState state : {UpdateState::upToDate, UpdateState::incompatible,
                                    UpdateState::noRelease, UpdateState::unsupportedProcessor}) {
        const auto facts = replyFacts(state);
        EXPECT_EQ(updateCheckReply(facts, keyAndArguments), (CommandReply{.output = shown(facts)}))
            << rawValue(state);
    }

    const auto offer = replyFacts(UpdateState::available, replyRelease);
    const CommandReply offered = updateCheckReply(offer, keyAndArguments);
    EXPECT_EQ(offered, (CommandReply{.output = shown(offer)}));
    EXPECT_NE(offered.output.find(" 9.0"), std::string::npos) << offered.output;

    auto failure = replyFacts(UpdateState::failed);
    failure.snapshot.failure =
        SafeServiceError{LocalizedMessage(MessageKey::requestFailed), 30, "busy", false};
    const CommandReply failed = updateCheckReply(failure, keyAndArguments);
    EXPECT_EQ(failed.status, ExitStatus::failure);
    EXPECT_TRUE(failed.output.empty());
    EXPECT_NE(failed.message.find(std::string(rawValue(MessageKey::requestFailed))),
              std::string::npos)
        << failed.message;
    // Every line, including those inside one message, starts with the program's name.
    EXPECT_EQ(failed.message.rfind("quillet: ", 0), 0u);
    EXPECT_EQ(failed.message.find("\n(end)"), std::string::npos) << failed.message;
    EXPECT_NE(failed.message.find("\nquillet: (end)\n"), std::string::npos) << failed.message;

    // Available without a release offers nothing: the window calls it a failed check.
    EXPECT_EQ(updateCheckReply(replyFacts(UpdateState::available), keyAndArguments).status,
              ExitStatus::failure);
}

TEST(UpdateCheckReplyTest, ACheckEndedByQuittingHasNoFindingToPrint) {
    for (const UpdateState state : {UpdateState::idle, UpdateState::checking})
        EXPECT_EQ(updateCheckReply(replyFacts(state), keyAndArguments),
                  (CommandReply{.status = ExitStatus::failure,
                                .message = "quillet: the update check ended without an answer\n"}))
            << rawValue(state);
}

} // namespace
} // namespace quillet
