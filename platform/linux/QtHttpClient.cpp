#include "platform/linux/QtHttpClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace quillet {

namespace {

// Cancels the request when the caller drops its handle; the completion is then never called.
class ReplyHandle final : public Subscription {
public:
    explicit ReplyHandle(QNetworkReply* reply) : reply(reply) {}
    ~ReplyHandle() override {
        if (reply) {
            reply->disconnect();
            reply->abort();
            reply->deleteLater();
        }
    }

private:
    QPointer<QNetworkReply> reply;
};

// A handle for a request that failed before it was sent; its completion is already queued.
class FinishedHandle final : public Subscription {
public:
    explicit FinishedHandle(std::shared_ptr<bool> alive) : alive(std::move(alive)) {}
    ~FinishedHandle() override { *alive = false; }

private:
    std::shared_ptr<bool> alive;
};

} // namespace

QtHttpClient::QtHttpClient() : network(std::make_unique<QNetworkAccessManager>()) {
    network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QtHttpClient::~QtHttpClient() = default;

std::unique_ptr<Subscription> QtHttpClient::get(HttpRequest request, Completion completion) {
    const QUrl url(QString::fromStdString(request.url), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        // Completions never run inside get(): deliver the refusal from the event loop.
        auto alive = std::make_shared<bool>(true);
        QTimer::singleShot(0, [alive, completion = std::move(completion)] {
            if (*alive)
                completion(fail(ErrorCode::invalidData, "only https addresses are fetched"));
        });
        return std::make_unique<FinishedHandle>(alive);
    }

    QNetworkRequest networkRequest(url);
    networkRequest.setTransferTimeout(static_cast<int>(request.timeout.count()));
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(QByteArray::fromStdString(name),
                                    QByteArray::fromStdString(value));

    QNetworkReply* reply = network->get(networkRequest);
    QObject::connect(
        reply, &QNetworkReply::finished, reply, [reply, completion = std::move(completion)] {
            reply->deleteLater();
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (!status.isValid()) {
                const bool timedOut = reply->error() == QNetworkReply::OperationCanceledError ||
                                      reply->error() == QNetworkReply::TimeoutError;
                completion(fail(ErrorCode::network, timedOut ? std::string("the request timed out")
                                                             : reply->errorString().toStdString()));
                return;
            }
            HttpResponse response;
            response.status = status.toInt();
            response.body = reply->readAll().toStdString();
            response.url = reply->url().toString().toStdString();
            completion(std::move(response));
        });
    return std::make_unique<ReplyHandle>(reply);
}

} // namespace quillet
