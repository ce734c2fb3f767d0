#include "platform/linux/QtHttpClient.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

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

// Keeps no cookie and sends none: every request stands on its own.
class NoCookieJar final : public QNetworkCookieJar {
public:
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
};

std::optional<std::string> extraCaFileFromEnvironment() {
    const char* path = std::getenv("QUILLET_EXTRA_CA_FILE");
    if (!path || !*path)
        return std::nullopt;
    return std::string(path);
}

std::unique_ptr<Subscription> refuse(Error error, HttpClient::Completion completion) {
    // Completions never run inside get(): deliver the refusal from the event loop.
    auto alive = std::make_shared<bool>(true);
    QTimer::singleShot(0, [alive, error = std::move(error), completion = std::move(completion)] {
        if (*alive)
            completion(std::unexpected(error));
    });
    return std::make_unique<FinishedHandle>(alive);
}

} // namespace

QtHttpClient::QtHttpClient() : QtHttpClient(extraCaFileFromEnvironment()) {}

QtHttpClient::QtHttpClient(const std::optional<std::string>& extraCaFile)
    : network(std::make_unique<QNetworkAccessManager>()),
      tls(QSslConfiguration::defaultConfiguration()) {
    network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    network->setCookieJar(new NoCookieJar);
    // Nobody answers authenticationRequired or proxyAuthenticationRequired, so no
    // credentials are ever supplied.
    if (extraCaFile) {
        const auto extra =
            QSslCertificate::fromPath(QString::fromStdString(*extraCaFile), QSsl::Pem,
                                      QSslCertificate::PatternSyntax::FixedString);
        if (extra.isEmpty())
            std::fputs("quillet: QUILLET_EXTRA_CA_FILE names no readable PEM certificate; only "
                       "the system's certificate authorities are trusted\n",
                       stderr);
        // Setting the list explicitly keeps the system's authorities next to the extra ones
        // (an explicit list replaces the system's otherwise).
        tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
    }
}

QtHttpClient::~QtHttpClient() = default;

std::unique_ptr<Subscription> QtHttpClient::get(HttpRequest request, Completion completion) {
    const QUrl url(QString::fromStdString(request.url), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return refuse({ErrorCode::invalidData, "only https addresses are fetched"},
                      std::move(completion));
    // User information in the address would be sent as credentials.
    if (!url.userInfo().isEmpty())
        return refuse({ErrorCode::invalidData, "addresses with credentials are not fetched"},
                      std::move(completion));

    QNetworkRequest networkRequest(url);
    const int timeout = static_cast<int>(request.timeout.count());
    networkRequest.setTransferTimeout(timeout);
    networkRequest.setSslConfiguration(tls);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(QByteArray::fromStdString(name),
                                    QByteArray::fromStdString(value));

    QNetworkReply* reply = network->get(networkRequest);
    // The transfer time-out restarts with every byte; this one bounds the whole request, so
    // a server that trickles its answer cannot keep it open.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply] { reply->abort(); });
    deadline->start(timeout);
    QObject::connect(
        reply, &QNetworkReply::finished, reply, [reply, completion = std::move(completion)] {
            reply->deleteLater();
            const auto error = reply->error();
            if (error == QNetworkReply::InsecureRedirectError ||
                error == QNetworkReply::TooManyRedirectsError) {
                completion(fail(ErrorCode::network, "the server redirected the request away"));
                return;
            }
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (!status.isValid()) {
                const bool timedOut = error == QNetworkReply::OperationCanceledError ||
                                      error == QNetworkReply::TimeoutError;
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
