/*
 * Spawns child programs with posix_spawnp, without a shell, and reads their standard output
 * through a pipe. A pid descriptor gives waitForExit something to poll. start fills a TestProcess
 * that owns the pid, the pid descriptor, the pipe's read end and any partial output line. readLine
 * and waitForExit each take their own timeout, while runCommand splits one deadline across both.
 * Moving a TestProcess hands all of this over. Destroying or overwriting one stops a child that is
 * still running and closes its descriptors.
 */
#include "tests/e2e/harness/TestProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace quillet::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero, so a deadline that has passed turns into a poll that returns at once instead of
// a negative, endless wait.
int remainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

// Follows the shell convention for exit codes: a normal exit gives its code, and death by signal
// 15 gives 143. Any other status gives -1.
int decodeStatus(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return -1;
}

} // namespace

TestProcess TestProcess::start(const std::vector<std::string>& argv, bool captureOutput,
                               const std::optional<std::filesystem::path>& errorFile,
                               bool withErrors) {
    TestProcess process;
    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (captureOutput) {
        // O_CLOEXEC keeps both pipe ends out of the child. The dup2 onto descriptor 1 still gives
        // the child its own copy of the write end, because dup2 clears the flag on the new
        // descriptor.
        if (pipe2(pipeFds, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe: " << std::strerror(errno);
            return process;
        }
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        if (withErrors)
            posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    }
    // Standard input comes from /dev/null, so a child never reads the test runner's input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // File actions run in order, so when both an error file and withErrors are given, this open
    // replaces the pipe on standard error.
    if (errorFile) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile->c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }

    // The pointers refer to the strings in argv, which must stay alive until posix_spawnp returns.
    // posix_spawnp also searches PATH for args[0].
    std::vector<char*> args;
    for (const auto& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (captureOutput) {
        // The parent must drop its copy of the write end. Otherwise the pipe would never reach end
        // of file when the child exits, and readLine would only stop at its deadline.
        close(pipeFds[1]);
    }
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(rc);
        if (captureOutput) {
            close(pipeFds[0]);
        }
        return process;
    }
    process.processId = pid;
    process.outputFd = captureOutput ? pipeFds[0] : -1;
    // The pid descriptor becomes readable when the child ends. If opening it fails, the process
    // keeps its pid and waitForExit skips the poll.
    process.pidFd = int(syscall(SYS_pidfd_open, pid, 0));
    if (process.pidFd < 0) {
        ADD_FAILURE() << "pidfd_open: " << std::strerror(errno);
    }
    return process;
}

TestProcess::TestProcess(TestProcess&& other) noexcept {
    *this = std::move(other);
}

// Any child this object already holds is stopped first. The source is left with -1 and nothing
// pending, so its destructor does nothing.
TestProcess& TestProcess::operator=(TestProcess&& other) noexcept {
    if (this != &other) {
        release();
        processId = std::exchange(other.processId, -1);
        pidFd = std::exchange(other.pidFd, -1);
        outputFd = std::exchange(other.outputFd, -1);
        pending = std::move(other.pending);
        exitStatus = std::exchange(other.exitStatus, std::nullopt);
    }
    return *this;
}

TestProcess::~TestProcess() {
    release();
}

void TestProcess::release() {
    if (isRunning()) {
        stop();
    }
    if (pidFd >= 0) {
        close(pidFd);
    }
    if (outputFd >= 0) {
        close(outputFd);
    }
    pidFd = outputFd = -1;
    processId = -1;
}

std::optional<std::string> TestProcess::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Whole lines already buffered are returned before reading more: with pending "a\nb" this
        // returns "a" and keeps "b".
        if (auto newline = pending.find('\n'); newline != std::string::npos) {
            std::string line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            return line;
        }
        if (outputFd < 0) {
            return std::nullopt;
        }
        pollfd fd{outputFd, POLLIN, 0};
        // All reads in one call share the same deadline, so several partial reads cannot stretch
        // the wait past the timeout.
        if (poll(&fd, 1, remainingMs(deadline)) <= 0) {
            return std::nullopt;
        }
        char buffer[512];
        ssize_t n = read(outputFd, buffer, sizeof buffer);
        if (n <= 0) {
            // End of output: a last line without a newline still counts.
            close(outputFd);
            outputFd = -1;
            if (pending.empty()) {
                return std::nullopt;
            }
            return std::exchange(pending, {});
        }
        pending.append(buffer, std::size_t(n));
    }
}

std::optional<int> TestProcess::waitForExit(std::chrono::milliseconds timeout) {
    if (processId <= 0) {
        return std::nullopt;
    }
    // The cached status is returned because a reaped pid cannot be waited for again.
    if (exitStatus) {
        return exitStatus;
    }
    // The pid descriptor becomes readable when the process ends: no polling loop needed.
    pollfd fd{pidFd, POLLIN, 0};
    if (pidFd >= 0 && poll(&fd, 1, int(timeout.count())) <= 0) {
        return std::nullopt;
    }
    int status = 0;
    // waitpid reaps the child, so it leaves no zombie behind. The status is stored, and isRunning
    // turns false from then on.
    if (waitpid(processId, &status, 0) == processId) {
        exitStatus = decodeStatus(status);
    }
    return exitStatus;
}

int TestProcess::stop(std::chrono::milliseconds grace) {
    if (!isRunning()) {
        return exitStatus.value_or(-1);
    }
    kill(processId, SIGTERM);
    if (auto status = waitForExit(grace)) {
        return *status;
    }
    // Reached only when SIGTERM went unanswered within the grace period.
    kill(processId, SIGKILL);
    return waitForExit(std::chrono::seconds(5)).value_or(-1);
}

CommandResult runCommand(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                         const std::optional<std::filesystem::path>& errorFile) {
    // One deadline covers both reading and waiting. A program that prints for nine seconds then
    // has one second left to exit.
    const auto deadline = Clock::now() + timeout;
    TestProcess process = TestProcess::start(argv, true, errorFile);
    CommandResult result;
    while (auto line = process.readLine(std::chrono::milliseconds(remainingMs(deadline)))) {
        // Every line gets a newline appended, including a last line that arrived without one.
        result.output += *line + '\n';
    }
    auto status = process.waitForExit(std::chrono::milliseconds(remainingMs(deadline)));
    if (!status) {
        // The child is killed here, and exitCode keeps its default of -1.
        ADD_FAILURE() << argv[0] << " did not finish in time";
        process.stop();
        return result;
    }
    result.exitCode = *status;
    return result;
}

} // namespace quillet::e2e
