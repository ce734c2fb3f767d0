// The real HTTP client, on Qt Network: HTTPS only, redirects that stay on HTTPS, a time-out
// per request, completion on the main thread.
#pragma once

#include "platform/HttpClient.h"

#include <memory>

class QNetworkAccessManager;

namespace quillet {

class QtHttpClient final : public HttpClient {
public:
    QtHttpClient();
    ~QtHttpClient() override;

    std::unique_ptr<Subscription> get(HttpRequest request, Completion completion) override;

private:
    std::unique_ptr<QNetworkAccessManager> network;
};

} // namespace quillet
