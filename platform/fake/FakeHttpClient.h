// HttpClient over the fake desktop's scripted network.
#pragma once

#include "platform/HttpClient.h"
#include "platform/fake/FakeDesktop.h"

namespace quillet {

class FakeHttpClient final : public HttpClient {
public:
    explicit FakeHttpClient(FakeDesktop& desktop) : desktop(desktop) {}

    // Completions run only from the network's deliverPending, never inside this call. Destroying
    // the returned handle first drops a request that is still waiting.
    std::unique_ptr<Subscription> get(HttpRequest request, Completion completion) override {
        return desktop.network().get(std::move(request), std::move(completion));
    }

private:
    FakeDesktop& desktop;
};

} // namespace quillet
