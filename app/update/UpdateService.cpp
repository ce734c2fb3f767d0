/*
 * Turns one update read into either an HTTP GET or an answer given without a request. readUpdate
 * checks, in order, the processor, the version information and the request the contract builds.
 * The first check that fails yields an AnsweredTask carrying that outcome. Otherwise the request
 * goes to the HttpClient, and the callback decodes the response by ReleaseAPIContract. With either
 * task, the completion is tied to the task's life: once the task is dropped, the completion is not
 * called.
 */
#include "app/update/UpdateService.h"

#include "core/updates/ReleaseVersion.h"
#include "platform/linux/AppEnvironment.h"

#include <QTimer>

#include <memory>
#include <utility>

namespace quillet {

namespace {

// A read that is under way as an HTTP request: dropping it cancels the request.
class RequestTask final : public UpdateReadTask {
public:
    explicit RequestTask(std::unique_ptr<Subscription> request) : request(std::move(request)) {}

private:
    std::unique_ptr<Subscription> request;
};

// A read answered without a request: the answer waits for the event loop and is dropped
// when the task goes first.
class AnsweredTask final : public UpdateReadTask {
public:
    AnsweredTask(UpdateReadOutcome outcome, UpdateReading::Completion completion)
        : alive(std::make_shared<bool>(true)) {
        // The zero-delay timer delivers the answer from the event loop, never inside readUpdate().
        // The weak pointer expires when the task is destroyed, so a late timer skips the
        // completion.
        QTimer::singleShot(0, [alive = std::weak_ptr<bool>(alive), outcome = std::move(outcome),
                               completion = std::move(completion)]() mutable {
            if (alive.lock())
                completion(std::move(outcome));
        });
    }

private:
    std::shared_ptr<bool> alive;
};

} // namespace

UpdateServiceSettings UpdateServiceSettings::current() {
    return {AppEnvironment::version(),
            AppEnvironment::buildNumber(),
            AppEnvironment::osVersion(),
            AppEnvironment::architecture(),
            AppEnvironment::officialAPIBaseURL(),
            ReleaseAPIContract::requestTimeout};
}

UpdateService::UpdateService(HttpClient& http, UpdateServiceSettings settings)
    : http(http), settings(std::move(settings)) {}

std::unique_ptr<UpdateReadTask> UpdateService::readUpdate(Completion completion) {
    const DownloadArchitecture architecture = downloadArchitecture(settings.architecture);
    // An unknown processor is a result with state unsupportedProcessor, not a failure.
    if (architecture == DownloadArchitecture::unknown)
        return std::make_unique<AnsweredTask>(
            UpdateReadResult{UpdateState::unsupportedProcessor, std::nullopt},
            std::move(completion));
    // A build without version information never asks the service.
    if (!ReleaseVersion::parse(settings.version) || settings.buildNumber.empty() ||
        !settings.baseURL)
        return std::make_unique<AnsweredTask>(
            std::unexpected(UpdateReadFailure(SafeServiceError::invalidResponse())),
            std::move(completion));
    auto request = ReleaseAPIContract::request(*settings.baseURL, architecture);
    // When the contract cannot build a request, its error is passed on as the read's failure.
    if (!request)
        return std::make_unique<AnsweredTask>(std::unexpected(UpdateReadFailure(request.error())),
                                              std::move(completion));

    HttpRequest httpRequest{request->url, request->headers, settings.timeout};
    // Settings and architecture are captured by value, so the callback judges the answer by the
    // values from when the read started.
    auto answered = [settings = settings, architecture,
                     completion = std::move(completion)](Result<HttpResponse> response) {
        if (!response) {
            completion(std::unexpected(UpdateReadFailure(response.error())));
            return;
        }
        // baseURL was checked to be present above, before any request was made. decode judges the
        // body and status against the running version, OS version and architecture.
        auto decoded =
            ReleaseAPIContract::decode(response->body, response->status, settings.version,
                                       settings.osVersion, architecture, *settings.baseURL);
        if (decoded)
            completion(std::move(*decoded));
        else
            completion(std::unexpected(UpdateReadFailure(std::move(decoded.error()))));
    };
    return std::make_unique<RequestTask>(http.get(std::move(httpRequest), std::move(answered)));
}

} // namespace quillet
