// The fake desktop's network: scripted answers per address, and requests that wait until the
// test delivers them (an HTTP completion never runs inside get()).
#pragma once

#include "core/common/Result.h"
#include "platform/HttpClient.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillet {

class FakeDesktop;

class FakeNetwork {
public:
    explicit FakeNetwork(FakeDesktop& desktop) : desktop(desktop) {}

    // Every later request for `url` is answered with `answer`; an address without an answer
    // fails with ErrorCode::network.
    void respond(std::string url, Result<HttpResponse> answer);
    // Completes the requests waiting now, in the order they were made. Returns how many.
    std::size_t deliverPending();
    std::size_t pendingCount() const;
    // Every request made, cancelled ones included.
    std::vector<HttpRequest> requests() const;

    // Used by the fake HttpClient.
    std::unique_ptr<Subscription> get(HttpRequest request, HttpClient::Completion completion);

private:
    struct Pending {
        std::uint64_t id = 0;
        HttpRequest request;
        HttpClient::Completion completion;
        std::optional<Error> failure;
    };
    class Cancel;

    FakeDesktop& desktop;
    mutable std::mutex mutex;
    std::map<std::string, Result<HttpResponse>> answers;
    std::vector<Pending> pending;
    std::vector<HttpRequest> made;
    std::uint64_t nextId = 1;
    std::shared_ptr<FakeNetwork*> self = std::make_shared<FakeNetwork*>(this);
};

} // namespace quillet
