/*
 * Turns signals into bytes on a pipe: the handler writes each signal's number as one byte, the
 * event loop polls the read end, and drain returns the latest number.
 */
#include "platform/linux/TerminationSignals.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quillet {

namespace {

// Process-wide; both ends stay -1 until install succeeds.
int pipeFds[2] = {-1, -1};

void onSignal(int signal) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // Only async-signal-safe calls here; a full pipe just drops the byte.
    [[maybe_unused]] const auto written = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

} // namespace

Result<int> TerminationSignals::install() {
    if (pipeFds[0] >= 0)
        return pipeFds[0];
    // Both ends are non-blocking: the handler never stalls on a full pipe, and drain's loop stops
    // once the pipe is empty.
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return fail(ErrorCode::io,
                    std::string("cannot create the signal pipe: ") + std::strerror(errno));
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets calls that a signal interrupts resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    return pipeFds[0];
}

// Example: with SIGINT and then SIGTERM pending, it returns SIGTERM's number and leaves the pipe
// empty.
int TerminationSignals::drain(int fd) {
    int last = 0;
    unsigned char byte = 0;
    while (::read(fd, &byte, 1) == 1)
        last = byte;
    return last;
}

} // namespace quillet
