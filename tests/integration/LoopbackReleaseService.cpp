#include "LoopbackReleaseService.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quillet::test {

LoopbackReleaseService::LoopbackReleaseService() {
    if (!directory.isValid()) {
        startFailure = "no temporary directory";
        return;
    }
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(QUILLET_PYTHON),
                  {QStringLiteral(QUILLET_RELEASE_SERVICE), QStringLiteral("--dir"),
                   directory.path(), QStringLiteral("--openssl"), QStringLiteral(QUILLET_OPENSSL)});
    if (!process.waitForStarted(10000)) {
        startFailure = "python did not start: " + process.errorString().toStdString();
        return;
    }
    // Making the certificates takes a moment on a busy machine.
    while (!process.canReadLine() && process.state() == QProcess::Running)
        process.waitForReadyRead(30000);
    const QJsonObject ready = QJsonDocument::fromJson(process.readLine()).object();
    if (ready.isEmpty()) {
        startFailure = "the release service did not report its ports";
        return;
    }
    roguePort = ready.value(QStringLiteral("roguePort")).toInt();
    hangPort = ready.value(QStringLiteral("hangPort")).toInt();
    authority = ready.value(QStringLiteral("ca")).toString().toStdString();
    port = ready.value(QStringLiteral("port")).toInt();
}

LoopbackReleaseService::~LoopbackReleaseService() {
    if (process.state() == QProcess::NotRunning)
        return;
    process.closeWriteChannel();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

std::string LoopbackReleaseService::origin() const {
    return "https://127.0.0.1:" + std::to_string(port);
}

std::string LoopbackReleaseService::baseURL(const std::string& answerCase) const {
    return origin() + "/" + answerCase + "/";
}

std::string LoopbackReleaseService::rogueBaseURL(const std::string& answerCase) const {
    return "https://127.0.0.1:" + std::to_string(roguePort) + "/" + answerCase + "/";
}

std::string LoopbackReleaseService::hangingBaseURL() const {
    return "https://127.0.0.1:" + std::to_string(hangPort) + "/";
}

} // namespace quillet::test
