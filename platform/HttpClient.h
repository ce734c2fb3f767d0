// HTTPS GET requests with a time-out. Only https addresses are fetched (anything else fails
// with ErrorCode::invalidData) and redirects never leave https. With no network the request
// fails with ErrorCode::network; an expired time-out fails with network too. Every HTTP status
// (404 and 500 included) is a response, not an error.
//
// Threads: main thread; get() returns at once and the completion arrives on the main thread,
// never inside get().
#pragma once

#include "core/common/Result.h"
#include "platform/Subscription.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quillet {

struct HttpRequest {
    std::string url = {};
    std::vector<std::pair<std::string, std::string>> headers = {};
    std::chrono::milliseconds timeout{20000};

    friend bool operator==(const HttpRequest&, const HttpRequest&) = default;
};

struct HttpResponse {
    int status = 0;
    std::string body = {};
    // The address that answered, after redirects.
    std::string url = {};

    friend bool operator==(const HttpResponse&, const HttpResponse&) = default;
};

class HttpClient {
public:
    using Completion = std::function<void(Result<HttpResponse>)>;

    virtual ~HttpClient() = default;

    // Destroying the returned handle cancels the request: the completion is then never
    // called.
    virtual std::unique_ptr<Subscription> get(HttpRequest request, Completion completion) = 0;
};

} // namespace quillet
