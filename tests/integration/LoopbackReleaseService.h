// The loopback release service (release_service.py) for one test: started with a fresh
// test authority in a temporary directory, stopped (its input closed) when destroyed.
#pragma once

#include <QProcess>
#include <QTemporaryDir>

#include <string>

namespace quillet::test {

class LoopbackReleaseService {
public:
    // Starts the service and waits until it listens; started() tells whether it did.
    LoopbackReleaseService();
    ~LoopbackReleaseService();
    LoopbackReleaseService(const LoopbackReleaseService&) = delete;
    LoopbackReleaseService& operator=(const LoopbackReleaseService&) = delete;

    bool started() const { return port != 0; }
    // Why it did not start.
    const std::string& failure() const { return startFailure; }

    // https://127.0.0.1:<port>/<answerCase>/ on the server whose certificate the test
    // authority signed.
    std::string baseURL(const std::string& answerCase) const;
    // The same answers from a server whose certificate nobody the client trusts signed.
    std::string rogueBaseURL(const std::string& answerCase) const;
    // A server that accepts the connection and never answers.
    std::string hangingBaseURL() const;
    std::string origin() const;
    // The test authority's certificate (PEM).
    std::string authorityFile() const { return authority; }

private:
    QTemporaryDir directory;
    QProcess process;
    int port = 0;
    int roguePort = 0;
    int hangPort = 0;
    std::string authority;
    std::string startFailure;
};

} // namespace quillet::test
