// Everything written to the process's standard error (fd 2) while it exists, for tests that
// must show a call prints nothing.
#pragma once

#include <string>

namespace quillet::e2e {

class CapturedStderr {
public:
    CapturedStderr();
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;
    ~CapturedStderr();

    // Stops capturing (once) and returns what was written.
    std::string finish();

private:
    int savedFd = -1;
    int fileFd = -1;
    std::string captured;
};

} // namespace quillet::e2e
