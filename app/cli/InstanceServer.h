// The running instance's end of the instance socket. Each connection is checked to come
// from a process of the same user before anything it sends is read, then carries one
// request line (bounded in size, and in time so a silent peer cannot hold a connection)
// and gets one reply line. The handler may answer at once or later, when the operation it
// started reports its outcome; the connection is held until then, but never longer than
// answerTimeout, so an operation that never reports cannot keep its caller waiting for ever.
//
// Connections are accepted here rather than by QLocalServer, which closes the socket for
// good after one failed accept: running out of file descriptors (EMFILE, ENFILE) is
// transient, so accepting pauses for a moment and resumes, and the connections that arrived
// meanwhile wait in the socket's queue.
#pragma once

#include "core/cli/CommandReply.h"
#include "core/common/Result.h"
#include "platform/linux/UniqueFd.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLocalSocket;
class QSocketNotifier;

namespace quillet {

class InstanceServer : public QObject {
    Q_OBJECT

public:
    // Answers the request; only the first call counts, and a call after the peer has gone
    // (or after the time allowed) does nothing.
    using Reply = std::function<void(CommandReply)>;
    using Handler = std::function<void(const std::vector<std::string>& arguments, Reply reply)>;
    // Decides from the connected socket's descriptor whether its peer may talk to us.
    using PeerCheck = std::function<Status(int socketFd)>;
    // Receives whole log lines, each starting with "quillet: ".
    using Logger = std::function<void(const std::string& line)>;

    static constexpr std::chrono::milliseconds requestTimeout{5000};
    // Longer than the slowest operation that answers later (an update check's request).
    static constexpr std::chrono::milliseconds answerTimeout{25000};
    // How long accepting pauses when no file descriptor is left for a new connection.
    static constexpr std::chrono::milliseconds acceptRetryDelay{100};

    // A null logger writes to standard error.
    explicit InstanceServer(Handler handler, PeerCheck peerCheck = {}, Logger log = {},
                            QObject* parent = nullptr);
    ~InstanceServer() override;

    // Takes the listening socket over (and closes it when it goes); fails when it cannot be
    // used.
    Status listen(int listeningFd);

    // For tests, which cannot wait for answerTimeout.
    void setAnswerTimeout(std::chrono::milliseconds timeout) { answerDeadline = timeout; }

private:
    void acceptPending();
    // After a shortage of descriptors: listens again and takes what waits.
    void resumeAccepting();
    void serve(UniqueFd connection);
    void serve(QLocalSocket* socket);
    // Holds the connection until the handler answers, or answers itself when it does not.
    void handle(QLocalSocket* socket, const std::vector<std::string>& arguments);

    Handler handler;
    PeerCheck peerCheck;
    Logger log;
    UniqueFd listener;
    std::unique_ptr<QSocketNotifier> notifier;
    QTimer acceptRetry;
    std::chrono::milliseconds answerDeadline = answerTimeout;
    // Said once per shortage; cleared when the queue of waiting connections is empty again.
    bool reportedShortage = false;
};

} // namespace quillet
