#include "app/cli/InstanceServer.h"

#include "core/cli/InstanceMessage.h"
#include "platform/linux/PeerCredentials.h"

#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace quillet {

namespace {

// One request per connection: whatever else the peer sends is not read.
void answer(QLocalSocket* socket, const CommandReply& reply) {
    QObject::disconnect(socket, &QLocalSocket::readyRead, socket, nullptr);
    const std::string line = InstanceMessage::encodeReply(reply);
    socket->write(line.data(), static_cast<qint64>(line.size()));
    socket->disconnectFromServer();
}

} // namespace

InstanceServer::InstanceServer(Handler requestHandler, PeerCheck check, Logger logger,
                               QObject* parent)
    : QObject(parent), handler(std::move(requestHandler)), peerCheck(std::move(check)),
      log(std::move(logger)) {
    if (!peerCheck)
        peerCheck = PeerCredentials::requireSameUser;
    if (!log)
        log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    acceptRetry.setSingleShot(true);
    acceptRetry.setInterval(acceptRetryDelay);
    connect(&acceptRetry, &QTimer::timeout, this, &InstanceServer::resumeAccepting);
}

InstanceServer::~InstanceServer() = default;

Status InstanceServer::listen(int listeningFd) {
    UniqueFd fd(listeningFd);
    const int flags = fd ? ::fcntl(fd.get(), F_GETFL) : -1;
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK) != 0)
        return fail(ErrorCode::io, "cannot accept commands on the instance socket: " +
                                       std::string(std::strerror(fd ? errno : EBADF)));
    listener = std::move(fd);
    notifier = std::make_unique<QSocketNotifier>(listener.get(), QSocketNotifier::Read);
    connect(notifier.get(), &QSocketNotifier::activated, this, &InstanceServer::acceptPending);
    return {};
}

// When descriptors run out, UndefinedBehaviorSanitizer's type check on the notifier cannot
// work: it probes memory through a pipe it can no longer open, and reports every object as
// having an invalid type. The calls here and in resumeAccepting are on objects this server owns.
__attribute__((no_sanitize("vptr"))) void InstanceServer::resumeAccepting() {
    notifier->setEnabled(true);
    acceptPending();
}

__attribute__((no_sanitize("vptr"))) void InstanceServer::acceptPending() {
    for (;;) {
        UniqueFd connection(
            ::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (connection) {
            serve(std::move(connection));
            continue;
        }
        const int error = errno;
        switch (error) {
        case EINTR:
        case ECONNABORTED:
            continue;
        case EAGAIN:
            reportedShortage = false;
            return;
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            // The socket stays readable while connections wait, so the notifier rests
            // instead of waking the loop over and over.
            if (!reportedShortage)
                log("quillet: instance socket: cannot accept a command now (" +
                    std::string(std::strerror(error)) + "); trying again until it works");
            reportedShortage = true;
            notifier->setEnabled(false);
            acceptRetry.start();
            return;
        default:
            log("quillet: instance socket: commands are no longer accepted: " +
                std::string(std::strerror(error)));
            notifier->setEnabled(false);
            return;
        }
    }
}

void InstanceServer::serve(UniqueFd connection) {
    if (auto allowed = peerCheck(connection.get()); !allowed) {
        log("quillet: instance socket: " + allowed.error().description);
        return;
    }
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(connection.get(), QLocalSocket::ConnectedState,
                                     QIODevice::ReadWrite)) {
        delete socket;
        return;
    }
    connection.release();
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    serve(socket);
}

void InstanceServer::serve(QLocalSocket* socket) {
    auto received = std::make_shared<QByteArray>();
    // Parented to the socket, so it goes with it.
    auto* readDeadline = new QTimer(socket);
    readDeadline->setSingleShot(true);
    connect(readDeadline, &QTimer::timeout, socket, &QLocalSocket::abort);
    readDeadline->start(requestTimeout);
    auto readRequest = [this, socket, received, readDeadline] {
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
        readDeadline->stop();
        const auto arguments = InstanceMessage::decodeRequest(
            std::string_view(received->constData(), static_cast<std::size_t>(end)));
        if (!arguments) {
            answer(socket,
                   CommandReply{.status = ExitStatus::usage,
                                .message = "quillet: " + arguments.error().description + "\n"});
            return;
        }
        handle(socket, *arguments);
    };
    connect(socket, &QLocalSocket::readyRead, socket, readRequest);
    // Bytes that came with the connection do not announce themselves again.
    if (socket->bytesAvailable() > 0)
        readRequest();
}

void InstanceServer::handle(QLocalSocket* socket, const std::vector<std::string>& arguments) {
    // Whatever else the peer sends while it waits is dropped, so it cannot pile up, and a
    // peer that goes away is still noticed.
    disconnect(socket, &QLocalSocket::readyRead, socket, nullptr);
    connect(socket, &QLocalSocket::readyRead, socket,
            [socket] { socket->skip(socket->bytesAvailable()); });
    // A peer that goes away deletes its socket, and with it the deadline; the guard then
    // turns a late answer into nothing.
    QPointer<QLocalSocket> guard(socket);
    auto answered = std::make_shared<bool>(false);
    Reply reply = [guard, answered](CommandReply result) {
        if (*answered || !guard)
            return;
        *answered = true;
        answer(guard, result);
    };
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, [reply] {
        reply(CommandReply{.status = ExitStatus::failure,
                           .message = "quillet: the command did not finish in time\n"});
    });
    deadline->start(answerDeadline);
    handler(arguments, std::move(reply));
}

} // namespace quillet
