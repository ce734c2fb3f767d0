/*
 * Implements the fake network. get() only logs a request and queues it with any injected failure;
 * deliverPending() later resolves each queued request and runs its completion. A Cancel handle
 * removes its request from the queue when destroyed. It reaches the network through a weak pointer
 * to `self`, so destroying it after the network is gone does nothing.
 */
#include "platform/fake/FakeNetwork.h"

#include "platform/fake/FakeDesktop.h"

#include <algorithm>

namespace quillet {

class FakeNetwork::Cancel final : public Subscription {
public:
    Cancel(std::weak_ptr<FakeNetwork*> network, std::uint64_t id)
        : network(std::move(network)), id(id) {}
    ~Cancel() override {
        if (auto alive = network.lock()) {
            FakeNetwork& net = **alive;
            std::lock_guard lock(net.mutex);
            std::erase_if(net.pending, [this](const Pending& p) { return p.id == id; });
        }
    }

private:
    std::weak_ptr<FakeNetwork*> network;
    std::uint64_t id;
};

void FakeNetwork::respond(std::string url, Result<HttpResponse> answer) {
    std::lock_guard lock(mutex);
    answers.insert_or_assign(std::move(url), std::move(answer));
}

std::size_t FakeNetwork::deliverPending() {
    // Ids are taken as a snapshot, so requests made from inside a completion wait for the next
    // call. Ids cancelled meanwhile are skipped.
    std::vector<std::uint64_t> ids;
    {
        std::lock_guard lock(mutex);
        for (const Pending& p : pending)
            ids.push_back(p.id);
    }
    std::size_t delivered = 0;
    for (std::uint64_t id : ids) {
        HttpClient::Completion completion;
        // This default applies to an https address with no scripted answer. The order below is:
        // injected failure, then a non-https address, then the scripted answer.
        Result<HttpResponse> answer = fail(ErrorCode::network, "no answer from the server");
        {
            std::lock_guard lock(mutex);
            auto it = std::ranges::find(pending, id, &Pending::id);
            if (it == pending.end())
                continue;
            const std::string& url = it->request.url;
            if (it->failure)
                answer = std::unexpected(*it->failure);
            else if (!url.starts_with("https://"))
                answer = fail(ErrorCode::invalidData, "only https addresses are fetched");
            else if (auto scripted = answers.find(url); scripted != answers.end())
                answer = scripted->second;
            completion = std::move(it->completion);
            pending.erase(it);
        }
        ++delivered;
        // This runs without the lock, so a completion can make a new request or destroy a handle.
        if (completion)
            completion(std::move(answer));
    }
    return delivered;
}

std::size_t FakeNetwork::pendingCount() const {
    std::lock_guard lock(mutex);
    return pending.size();
}

std::vector<HttpRequest> FakeNetwork::requests() const {
    std::lock_guard lock(mutex);
    return made;
}

std::unique_ptr<Subscription> FakeNetwork::get(HttpRequest request,
                                               HttpClient::Completion completion) {
    desktop.record("http.get " + request.url);
    // The failure is fixed when the request is made but reported only on delivery.
    auto failure = desktop.injectedFailure(FakeCall::httpGet);
    std::lock_guard lock(mutex);
    const std::uint64_t id = nextId++;
    made.push_back(request);
    pending.push_back(Pending{id, std::move(request), std::move(completion), failure});
    return std::make_unique<Cancel>(self, id);
}

} // namespace quillet
