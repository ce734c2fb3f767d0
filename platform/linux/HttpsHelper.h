// HTTPS requests made in a short-lived child process, the program itself started with
// `HttpsHelper::argument`. TLS (OpenSSL and Qt's TLS plugins, about 4.5 MB once loaded) then
// never enters the long-running process, which checks for updates at start and otherwise has
// no use for it. The child reads one request on standard input, fetches it with QtHttpClient
// (so its rules hold unchanged: https only, same-origin redirects, no credentials or cookies,
// QUILLET_EXTRA_CA_FILE) and writes the outcome on standard output.
#pragma once

#include "platform/HttpClient.h"

#include <QString>

#include <memory>

class QObject;

namespace quillet {

namespace HttpsHelper {

inline constexpr const char* argument = "--https-helper";

// The child's whole life; its exit status. Call it before any Qt application object exists.
int run(int argc, char** argv);

} // namespace HttpsHelper

class HelperProcessHttpClient final : public HttpClient {
public:
    // `program` is started with HttpsHelper::argument for each request.
    explicit HelperProcessHttpClient(QString program);
    ~HelperProcessHttpClient() override;

    // A helper that cannot start, crashes or answers nonsense fails the request: network when
    // it did not run or ended abnormally, invalidData when its answer is unreadable.
    std::unique_ptr<Subscription> get(HttpRequest request, Completion completion) override;

private:
    QString program;
    // Parent of the running helpers: destroying the client ends them.
    std::unique_ptr<QObject> helpers;
};

} // namespace quillet
