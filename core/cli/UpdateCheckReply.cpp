#include "core/cli/UpdateCheckReply.h"

#include <sstream>

namespace quillet {

namespace {

std::string prefixedLines(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    std::string prefixed;
    while (std::getline(lines, line))
        prefixed += "quillet: " + line + "\n";
    return prefixed;
}

} // namespace

CommandReply updateCheckReply(const UpdateCheckFacts& facts,
                              const std::function<std::string(const LocalizedMessage&)>& localize) {
    const UpdateState state = facts.snapshot.state;
    if (state == UpdateState::idle || state == UpdateState::checking)
        return {.status = ExitStatus::failure,
                .message = "quillet: the update check ended without an answer\n"};

    const UpdateCheckPresentation shown = presentUpdateCheck(facts);
    std::string text = localize(shown.title) + "\n";
    for (const LocalizedMessage& line : shown.detail)
        text += localize(line) + "\n";
    // An available state without a release has nothing to offer: the window shows it as a
    // failed check, and so does the command.
    const bool failed = !facts.availableRelease &&
                        (state == UpdateState::failed || state == UpdateState::available);
    if (failed)
        return {.status = ExitStatus::failure, .message = prefixedLines(text)};
    return {.output = text};
}

} // namespace quillet
