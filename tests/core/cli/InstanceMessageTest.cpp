#include "core/cli/InstanceMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

std::string withoutNewline(std::string line) {
    EXPECT_TRUE(line.ends_with("\n"));
    line.pop_back();
    return line;
}

TEST(InstanceMessageTest, RequestCarriesTheArgumentsExactlyOnOneLine) {
    const std::vector<std::string> arguments = {"defaults", "write", "note", "a\nb \"c\" 右", ""};
    const auto line = InstanceMessage::encodeRequest(arguments);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->find('\n'), line->size() - 1);
    const auto decoded = InstanceMessage::decodeRequest(withoutNewline(*line));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, arguments);
}

TEST(InstanceMessageTest, RefusesRequestsThatAreTooLongOrNotOurs) {
    const std::vector<std::string> huge = {"defaults", "write", "k",
                                           std::string(InstanceMessage::maxRequestBytes, 'x')};
    EXPECT_FALSE(InstanceMessage::encodeRequest(huge));
    EXPECT_FALSE(InstanceMessage::encodeRequest(std::vector<std::string>{"\xff"}));

    const std::vector<std::string> lines = {
        "",
        "not json",
        "[]",
        "{}",
        R"({"arguments":"toggle-capture"})",
        R"({"arguments":["pin-window",42]})",
        R"({"arguments":[null]})",
        R"({"arguments":[")" + std::string(InstanceMessage::maxRequestBytes, 'x') + R"("]})",
    };
    for (const auto& line : lines)
        EXPECT_FALSE(InstanceMessage::decodeRequest(line)) << line.substr(0, 60);
}

TEST(InstanceMessageTest, ReplyRoundTripsAndReplacesBrokenText) {
    const CommandReply reply{.status = 2, .output = "a = 1 (int)\n", .message = "quillet: x\n"};
    const auto decoded =
        InstanceMessage::decodeReply(withoutNewline(InstanceMessage::encodeReply(reply)));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, reply);

    const auto broken = InstanceMessage::decodeReply(
        withoutNewline(InstanceMessage::encodeReply(CommandReply{.output = "bad \xff byte"})));
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->output, "bad \xef\xbf\xbd byte");
}

TEST(InstanceMessageTest, RefusesRepliesThatAreNotOurs) {
    for (const std::string line :
         {"", "{}", R"({"status":0,"output":"","message":1})",
          R"({"status":"0","output":"","message":""})", R"({"status":-1,"output":"","message":""})",
          R"({"status":256,"output":"","message":""})",
          R"({"status":0.5,"output":"","message":""})", R"({"output":"","message":""})"})
        EXPECT_FALSE(InstanceMessage::decodeReply(line)) << line;
}

} // namespace
} // namespace quillet
