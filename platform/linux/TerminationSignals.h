// Turns SIGINT, SIGTERM and SIGHUP into a readable file descriptor, so the event loop can
// shut the application down in order instead of the process dying mid-way.
#pragma once

#include "core/common/Result.h"

namespace quillet {

class TerminationSignals {
public:
    // Installs the handlers once per process; later calls return the same descriptor.
    static Result<int> install();
    // Reads the pending signal numbers off the descriptor; returns the last one, or 0.
    static int drain(int fd);
};

} // namespace quillet
