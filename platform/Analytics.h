// Usage analytics. Sends only when the build sets both the analytics host and key; otherwise
// start() logs one line and nothing ever leaves the machine. Failures to send are dropped:
// analytics never affects the program.
//
// Threads: main thread; nothing blocks (sending happens in the background).
#pragma once

#include <string>

namespace quillet {

class Analytics {
public:
    virtual ~Analytics() = default;

    // Once at launch; events sent before it are dropped.
    virtual void start(const std::string& key, const std::string& version) = 0;
    virtual void send(const std::string& event) = 0;
};

} // namespace quillet
