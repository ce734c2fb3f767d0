/*
 * Starts an extra X session through the QUILLET_XSESSION command with a state path, reads DISPLAY
 * and XAUTHORITY from its output, and stops it in the destructor. ScopedVariable sets an
 * environment variable and later restores the old value or removes it.
 */
#include "tests/e2e/harness/ExtraSession.h"

#include "tests/e2e/harness/TestProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace quillet::e2e {

using namespace std::chrono_literals;

ExtraSession::ExtraSession(const std::vector<std::string>& options) {
    std::vector<std::string> argv{QUILLET_XSESSION, "start"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(state.path().string());
    const CommandResult started = runCommand(argv, 60s);
    // EXPECT rather than ASSERT records the failure but lets construction finish, leaving display
    // empty.
    EXPECT_EQ(started.exitCode, 0) << "the extra session did not start";
    std::istringstream lines(started.output);
    for (std::string line; std::getline(lines, line);) {
        // substr(8) skips "DISPLAY=" and substr(11) skips "XAUTHORITY=".
        if (line.starts_with("DISPLAY="))
            display = line.substr(8);
        else if (line.starts_with("XAUTHORITY="))
            authority = line.substr(11);
    }
}

ExtraSession::~ExtraSession() {
    runCommand({QUILLET_XSESSION, "stop", state.path().string()}, 30s);
}

ScopedVariable::ScopedVariable(const char* name, const std::string& value) : name(name) {
    // previous stays empty when the variable was unset, so the destructor removes it instead of
    // restoring it.
    if (const char* current = std::getenv(name))
        previous = current;
    setenv(name, value.c_str(), 1);
}

ScopedVariable::~ScopedVariable() {
    if (previous)
        setenv(name, previous->c_str(), 1);
    else
        unsetenv(name);
}

} // namespace quillet::e2e
