// A child process of a test: started without a shell, optionally with its standard output
// readable line by line, and stopped by its pid (TERM, then KILL after a deadline). The
// destructor stops it, so a failing test leaves nothing running.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quillet::e2e {

class TestProcess {
public:
    // Fails the calling test (and returns an empty process) when the program cannot start.
    // With `errorFile`, its standard error goes to that file (created or emptied) instead of
    // the test's own; `withErrors` reads it together with its output instead.
    static TestProcess start(const std::vector<std::string>& argv, bool captureOutput,
                             const std::optional<std::filesystem::path>& errorFile = {},
                             bool withErrors = false);

    TestProcess() = default;
    TestProcess(TestProcess&& other) noexcept;
    TestProcess& operator=(TestProcess&& other) noexcept;
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;
    ~TestProcess();

    pid_t pid() const { return processId; }
    bool isRunning() const { return processId > 0 && !exitStatus; }

    // The next line of its output, without the newline; nothing at end of output or deadline.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Waits for it to end by itself; its exit code (128 + signal when killed), or nothing
    // when it is still running at the deadline.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    // TERM, then KILL when it has not ended within `grace`; returns its exit code.
    int stop(std::chrono::milliseconds grace = std::chrono::seconds(5));

private:
    void release();

    pid_t processId = -1;
    int pidFd = -1;
    int outputFd = -1;
    std::string pending;
    std::optional<int> exitStatus;
};

// Runs a program to its end and returns its exit code and standard output; with `errorFile`,
// its standard error is kept there.
struct CommandResult {
    int exitCode = -1;
    std::string output;
    // Standard error, line by line, where the runner keeps it (QuilletProcess::run).
    std::vector<std::string> errorLines = {};
};
CommandResult runCommand(const std::vector<std::string>& argv,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10),
                         const std::optional<std::filesystem::path>& errorFile = {});

} // namespace quillet::e2e
