/*
 * Encodes and decodes the one-line JSON request and reply exchanged with the running instance
 * through nlohmann::json. Each decoder checks the byte limit first, parses without exceptions,
 * then checks every field's type. So any malformed line yields an invalidData error instead of a
 * throw.
 */
#include "core/cli/InstanceMessage.h"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace quillet::InstanceMessage {

using nlohmann::json;

Result<std::string> encodeRequest(std::span<const std::string> arguments) {
    std::string line;
    try {
        // dump throws on text that is not valid UTF-8, which the catch below turns into an error.
        // The size limit is then checked on the finished line, newline included.
        line = json{{"arguments", arguments}}.dump() + "\n";
    } catch (const json::exception&) {
        return fail(ErrorCode::invalidData, "An argument is not valid UTF-8 text.");
    }
    if (line.size() > maxRequestBytes)
        return fail(ErrorCode::invalidData, "The command is too long (more than " +
                                                std::to_string(maxRequestBytes) + " bytes).");
    return line;
}

Result<std::vector<std::string>> decodeRequest(std::string_view line) {
    if (line.size() > maxRequestBytes)
        return fail(ErrorCode::invalidData, "The request is too long.");
    // Passing false as the last argument makes invalid JSON come back as a discarded value instead
    // of throwing, and the next check turns that into an error.
    const json document = json::parse(line, nullptr, false);
    if (document.is_discarded() || !document.is_object() || !document.contains("arguments") ||
        !document["arguments"].is_array())
        return fail(ErrorCode::invalidData, "The request is not understood.");
    std::vector<std::string> arguments;
    for (const auto& argument : document["arguments"]) {
        // One non-string element refuses the whole request, so ["a", 3] is not understood.
        if (!argument.is_string())
            return fail(ErrorCode::invalidData, "The request is not understood.");
        arguments.push_back(argument.get<std::string>());
    }
    return arguments;
}

std::string encodeReply(const CommandReply& reply) {
    const json document{
        {"status", reply.status}, {"output", reply.output}, {"message", reply.message}};
    // The replace handler writes each invalid UTF-8 sequence as U+FFFD, so every reply can be
    // encoded.
    return document.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

Result<CommandReply> decodeReply(std::string_view line) {
    if (line.size() > maxReplyBytes)
        return fail(ErrorCode::invalidData, "The reply is too long.");
    const json document = json::parse(line, nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return fail(ErrorCode::invalidData, "The reply is not understood.");
    const auto status = document.find("status");
    const auto output = document.find("output");
    const auto message = document.find("message");
    if (status == document.end() || !status->is_number_integer() || output == document.end() ||
        !output->is_string() || message == document.end() || !message->is_string())
        return fail(ErrorCode::invalidData, "The reply is not understood.");
    // An exit status is a byte; anything else did not come from an instance of ours.
    const auto code = status->get<std::int64_t>();
    if (code < 0 || code > 255)
        return fail(ErrorCode::invalidData, "The reply is not understood.");
    return CommandReply{static_cast<int>(code), output->get<std::string>(),
                        message->get<std::string>()};
}

} // namespace quillet::InstanceMessage
