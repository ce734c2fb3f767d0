/*
 * Redirects fd 2 into an unlinked temporary file while the object lives and reads that file back
 * when capture finishes. The constructor flushes stdio and saves the old descriptor with dup.
 * finish() restores it, reads the file from the start, and returns the same text on later calls.
 */
#include "tests/e2e/harness/CapturedStderr.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace quillet::e2e {

CapturedStderr::CapturedStderr() {
    char path[] = "/tmp/quillet-stderr-XXXXXX";
    fileFd = mkstemp(path);
    // If mkstemp fails nothing is redirected, savedFd stays -1, and finish() returns an empty
    // string.
    if (fileFd < 0) {
        return;
    }
    unlink(path);
    std::fflush(stderr);
    savedFd = dup(STDERR_FILENO);
    dup2(fileFd, STDERR_FILENO);
}

CapturedStderr::~CapturedStderr() {
    finish();
}

std::string CapturedStderr::finish() {
    if (savedFd < 0) {
        return captured;
    }
    std::fflush(stderr);
    dup2(savedFd, STDERR_FILENO);
    close(savedFd);
    savedFd = -1;
    lseek(fileFd, 0, SEEK_SET);
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fileFd, buffer, sizeof buffer)) > 0) {
        captured.append(buffer, std::size_t(n));
    }
    close(fileFd);
    fileFd = -1;
    return captured;
}

} // namespace quillet::e2e
