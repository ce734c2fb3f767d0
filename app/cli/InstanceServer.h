// The running instance's end of the instance socket. Each connection is checked to come
// from a process of the same user before anything it sends is read, then carries one
// request line (bounded in size, and in time so a silent peer cannot hold a connection)
// and gets one reply line.
#pragma once

#include "core/cli/CommandReply.h"
#include "core/common/Result.h"

#include <QLocalServer>
#include <QObject>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class QLocalSocket;

namespace quillet {

class InstanceServer : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<CommandReply(const std::vector<std::string>& arguments)>;
    // Decides from the connected socket's descriptor whether its peer may talk to us.
    using PeerCheck = std::function<Status(int socketFd)>;

    static constexpr std::chrono::milliseconds requestTimeout{5000};

    explicit InstanceServer(Handler handler, PeerCheck peerCheck = {}, QObject* parent = nullptr);

    // Takes the listening socket (and closing it) over; fails when Qt cannot use it.
    Status listen(int listeningFd);

private:
    void acceptPending();
    void serve(QLocalSocket* socket);
    void answer(QLocalSocket* socket, const CommandReply& reply);

    Handler handler;
    PeerCheck peerCheck;
    QLocalServer server;
};

} // namespace quillet
