// The real HTTP client, on Qt Network: HTTPS only, redirects only within the same origin, no
// credentials and no cookies, a time-out per request, completion on the main thread.
//
// Server certificates must chain to the system's certificate authorities, or to those of one
// extra PEM file (QUILLET_EXTRA_CA_FILE), for this process only: that is how a loopback
// release service with a test authority, or a user's mirror, is reached.
#pragma once

#include "platform/HttpClient.h"

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <memory>
#include <optional>
#include <string>

class QNetworkAccessManager;

namespace quillet {

class QtHttpClient final : public HttpClient {
public:
    // Adds the authorities of the file QUILLET_EXTRA_CA_FILE names, when it is set.
    QtHttpClient();
    // Adds the authorities of `extraCaFile` when it is given. A file without any readable
    // PEM certificate adds nothing (logged): only the system's authorities are trusted.
    explicit QtHttpClient(const std::optional<std::string>& extraCaFile);
    ~QtHttpClient() override;

    std::unique_ptr<Subscription> get(HttpRequest request, Completion completion) override;

    // The authorities a server's certificate must chain to.
    QList<QSslCertificate> trustedAuthorities() const { return tls.caCertificates(); }

private:
    std::unique_ptr<QNetworkAccessManager> network;
    QSslConfiguration tls;
};

} // namespace quillet
