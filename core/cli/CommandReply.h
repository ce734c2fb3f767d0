// What one `quillet` invocation ends with: its exit status, what goes to standard output
// and a message for standard error. The running instance answers a forwarded request
// with one of these, and the forwarding process prints it and exits with its status.
#pragma once

#include <string>

namespace quillet {

namespace ExitStatus {
inline constexpr int success = 0;
// Something failed at run time: no instance could be reached, a write was not saved, the
// feature is not in this version.
inline constexpr int failure = 1;
// The command or one of its arguments is wrong.
inline constexpr int usage = 2;
} // namespace ExitStatus

struct CommandReply {
    int status = ExitStatus::success;
    std::string output{};  // printed as it stands on standard output
    std::string message{}; // one or more lines, each starting with "quillet: "

    friend bool operator==(const CommandReply&, const CommandReply&) = default;
};

} // namespace quillet
