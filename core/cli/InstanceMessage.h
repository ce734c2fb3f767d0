// The two lines exchanged with the running instance: a request carrying the command's
// arguments exactly as typed, and a reply carrying a CommandReply. Each is one line of
// JSON; both sides refuse a line longer than its limit before parsing it.
#pragma once

#include "core/cli/CommandReply.h"
#include "core/common/Result.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::InstanceMessage {

inline constexpr std::size_t maxRequestBytes = 16 * 1024;
// "defaults read" of a large domain is the longest reply.
inline constexpr std::size_t maxReplyBytes = 4 * 1024 * 1024;

// Ends in "\n". Fails when the arguments are not UTF-8 or the line would be too long.
Result<std::string> encodeRequest(std::span<const std::string> arguments);
// `line` without its newline.
Result<std::vector<std::string>> decodeRequest(std::string_view line);

// Ends in "\n". Text that is not valid UTF-8 is replaced, never a reason to fail.
std::string encodeReply(const CommandReply& reply);
Result<CommandReply> decodeReply(std::string_view line);

} // namespace quillet::InstanceMessage
