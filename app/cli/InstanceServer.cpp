#include "app/cli/InstanceServer.h"

#include "core/cli/InstanceMessage.h"
#include "platform/linux/PeerCredentials.h"

#include <QLocalSocket>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace quillet {

InstanceServer::InstanceServer(Handler requestHandler, PeerCheck check, QObject* parent)
    : QObject(parent), handler(std::move(requestHandler)), peerCheck(std::move(check)) {
    if (!peerCheck)
        peerCheck = PeerCredentials::requireSameUser;
    connect(&server, &QLocalServer::newConnection, this, &InstanceServer::acceptPending);
}

Status InstanceServer::listen(int listeningFd) {
    if (listeningFd < 0 || !server.listen(static_cast<qintptr>(listeningFd)))
        return fail(ErrorCode::io, "cannot accept commands on the instance socket: " +
                                       server.errorString().toStdString());
    return {};
}

void InstanceServer::acceptPending() {
    while (QLocalSocket* socket = server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (auto allowed = peerCheck(static_cast<int>(socket->socketDescriptor())); !allowed) {
            std::fprintf(stderr, "quillet: instance socket: %s\n",
                         allowed.error().description.c_str());
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void InstanceServer::serve(QLocalSocket* socket) {
    auto received = std::make_shared<QByteArray>();
    QTimer::singleShot(requestTimeout, socket, [socket] { socket->abort(); });
    auto readRequest = [this, socket, received] {
        const qint64 room = static_cast<qint64>(InstanceMessage::maxRequestBytes) + 1 -
                            static_cast<qint64>(received->size());
        received->append(socket->read(room));
        const qsizetype end = received->indexOf('\n');
        if (end < 0) {
            if (received->size() > static_cast<qsizetype>(InstanceMessage::maxRequestBytes))
                answer(socket, CommandReply{.status = ExitStatus::usage,
                                            .message = "quillet: the request is too long\n"});
            return;
        }
        const auto arguments = InstanceMessage::decodeRequest(
            std::string_view(received->constData(), static_cast<std::size_t>(end)));
        if (!arguments) {
            answer(socket,
                   CommandReply{.status = ExitStatus::usage,
                                .message = "quillet: " + arguments.error().description + "\n"});
            return;
        }
        answer(socket, handler(*arguments));
    };
    connect(socket, &QLocalSocket::readyRead, socket, readRequest);
    // Bytes that came with the connection do not announce themselves again.
    if (socket->bytesAvailable() > 0)
        readRequest();
}

void InstanceServer::answer(QLocalSocket* socket, const CommandReply& reply) {
    // One request per connection: whatever else the peer sends is not read.
    disconnect(socket, &QLocalSocket::readyRead, socket, nullptr);
    const std::string line = InstanceMessage::encodeReply(reply);
    socket->write(line.data(), static_cast<qint64>(line.size()));
    socket->disconnectFromServer();
}

} // namespace quillet
